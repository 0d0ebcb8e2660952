#pragma once

namespace marrowby {

// Makes the keyboard focus visible on every control. The desktop's style draws a dialog's
// default button (Save, Done, OK) the same whether or not it has the focus, so Tab onto it
// seemed to go nowhere; the application's style adds a focus ring there. It also draws tall
// scroll bars in bands, so that painting one never wakes Qt's thread pool (see the source).
// Installed once, after QApplication exists and before the first window; later calls do
// nothing.
void installFocusRingStyle();

} // namespace marrowby
