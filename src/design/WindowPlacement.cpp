#include "design/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace marrowby {

namespace {

// A title bar and thin borders, as most window managers draw them.
constexpr QMargins kUsualFrame(2, 32, 2, 2);

} // namespace

QRect availableArea(const QWidget* window) {
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}

QMargins windowFrameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins reported(inner.left() - frame.left(), inner.top() - frame.top(),
                            frame.right() - inner.right(), frame.bottom() - inner.bottom());
    return reported.top() > 0 ? reported : kUsualFrame;
}

QRect fittedFrame(const QRect& frame, const QRect& area) {
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

void keepOnScreen(QWidget* window) {
    // Placed by its contents' geometry: a window manager that has not yet told us its frame
    // would otherwise take a frame position for the contents' and push the title bar off screen.
    const QMargins margins = windowFrameMargins(window);
    const QRect fitted =
        fittedFrame(window->geometry().marginsAdded(margins), availableArea(window));
    QRect inner = fitted.marginsRemoved(margins);
    inner.setSize(inner.size().expandedTo(window->minimumSize()));
    if (inner != window->geometry())
        window->setGeometry(inner);
}

} // namespace marrowby
