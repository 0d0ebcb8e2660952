#pragma once

class QWidget;

namespace marrowby {

// Gives assistive technologies what Qt cannot work out for our widgets: a top-level window
// built on a plain QWidget (Settings, first-run setup) is a window, not a client area; text we
// draw ourselves is static text; a combo box is named by its label and not by the value it
// shows (Qt names it by its value on Linux, so a screen reader says "Off" and never what is
// off); a decorative image is not there at all. Installed once, before the first window;
// later calls do nothing.
void installAccessibleRoles();

// Keeps an image that only decorates text beside it (a page's symbol, an empty state's) away
// from assistive technologies, which would otherwise announce an unnamed image. Call before the
// widget is first shown.
void hideFromAssistiveTechnology(QWidget* decoration);

} // namespace marrowby
