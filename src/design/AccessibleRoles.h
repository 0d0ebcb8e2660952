#pragma once

namespace marrowby {

// Gives assistive technologies the roles Qt cannot work out for our own widgets: a top-level
// window built on a plain QWidget (Settings, first-run setup) is a window, not a client area,
// and text we draw ourselves is static text. Installed once; later calls do nothing.
void installAccessibleRoles();

} // namespace marrowby
