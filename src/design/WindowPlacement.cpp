#include "design/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace marrowby {

namespace {

// A title bar and thin borders, as most window managers draw them.
constexpr QMargins kUsualFrame(2, 32, 2, 2);

// Fits its window to its layout's height at a fixed width whenever the layout asks again.
class HeldWidth final : public QObject {
public:
    HeldWidth(QWidget* window, int width) : QObject(window), m_window(window), m_width(width) {
        setObjectName(QStringLiteral("marrowby-held-width"));
        window->installEventFilter(this);
    }

    void setWidth(int width) { m_width = width; }

    void fit() {
        QLayout* layout = m_window->layout();
        if (!layout) {
            m_window->setFixedWidth(m_width); // the height once there is content
            return;
        }
        layout->activate();
        // A wrapping label asks for a narrow, tall size of its own; the width is ours.
        const QSize size(m_width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(m_width)
                                                              : layout->totalSizeHint().height());
        if (m_window->minimumSize() != size || m_window->maximumSize() != size)
            m_window->setFixedSize(size);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The layout has taken the request in already: its answers are up to date.
        if (watched == m_window &&
            (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    QWidget* m_window;
    int m_width;
};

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

QRect centredFrame(const QSize& size, const QRect& anchor, const QRect& area) {
    const QRect over = anchor.isEmpty() ? area : anchor;
    QRect frame(QPoint(), size);
    frame.moveCenter(over.center());
    return fittedFrame(frame, area);
}

void centreOver(QWidget* window, const QWidget* anchor) {
    // Placed by the contents' geometry, as in keepOnScreen.
    const QMargins margins = windowFrameMargins(window);
    QRect over;
    if (anchor && anchor->isVisible())
        over = anchor->geometry().marginsAdded(windowFrameMargins(anchor));
    const QRect frame = centredFrame(window->size().grownBy(margins), over,
                                     availableArea(anchor ? anchor : window));
    QRect inner = frame.marginsRemoved(margins);
    inner.setSize(inner.size().expandedTo(window->minimumSize()));
    window->setGeometry(inner);
}

void holdAtWidth(QWidget* window, int width) {
    // Found by its name: the holder is ours alone and has no meta-object of its own to cast by.
    QObject* found = window->findChild<QObject*>(QStringLiteral("marrowby-held-width"),
                                                 Qt::FindDirectChildrenOnly);
    auto* held = found ? static_cast<HeldWidth*>(found) : new HeldWidth(window, width);
    held->setWidth(width);
    held->fit();
}

} // namespace marrowby
