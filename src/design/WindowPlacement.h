#pragma once

#include <QMargins>
#include <QRect>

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

} // namespace marrowby
