#pragma once

#include <QToolButton>
#include <functional>

namespace marrowby {

class AppNavigation;
class CaptureSession;

// The capture line pinned under the sidebar's rows: the capture state's symbol and text, and a
// menu with the capture rows (open review, pause or resume, restore access, quit). Follows
// every change of the capture status at once.
class SidebarCaptureLine : public QToolButton {
    Q_OBJECT
public:
    SidebarCaptureLine(CaptureSession& capture, AppNavigation& navigation,
                       std::function<void()> quit, QWidget* parent = nullptr);

    // The status text as shown (also the line's accessible name).
    QString statusText() const { return m_text; }

    // The text wraps onto as many lines as the sidebar's width needs; it is never cut.
    QStringList textLines() const { return linesFor(textWidth(width())); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void rebuildMenu();
    static int textWidth(int lineWidth);
    QStringList linesFor(int width) const;

    CaptureSession& m_capture;
    AppNavigation& m_navigation;
    std::function<void()> m_quit;
    QString m_text;
    QString m_symbol;
};

} // namespace marrowby
