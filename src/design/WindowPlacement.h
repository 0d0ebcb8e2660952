#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace marrowby {

// The room a window may take: the available geometry of its screen (the primary screen's before
// it has one).
QRect availableArea(const QWidget* window);

// The frame the window manager puts around a window's contents (title bar and borders): what it
// reports once the window is framed, else an allowance for a usual title bar.
QMargins windowFrameMargins(const QWidget* window);

// Where a window whose frame is `frame` goes inside `area`: no larger than the area and wholly
// inside it, moved no further than it has to.
QRect fittedFrame(const QRect& frame, const QRect& area);

// Shrinks `window` (not below its minimum size) and moves it so that it lies wholly on its screen.
void keepOnScreen(QWidget* window);

// Where a frame of `size` goes centred over `anchor` (a frame), moved inside `area` no further
// than it has to; an empty anchor centres it on the area.
QRect centredFrame(const QSize& size, const QRect& anchor, const QRect& area);

// Places `window` centred over `anchor`'s frame, wholly on screen; over the screen when there is
// no anchor or it is not on screen.
void centreOver(QWidget* window, const QWidget* anchor);

// Holds `window` at `width` and at the height its layout needs at that width, and keeps it so as
// lines come and go. The user cannot resize it, so the window manager draws no resize handle
// under its buttons. Called again, only the width changes.
void holdAtWidth(QWidget* window, int width);

} // namespace marrowby
