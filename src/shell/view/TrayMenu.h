#pragma once

#include <QIcon>
#include <QObject>
#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace marrowby {

class CaptureSession;

// The tray icon and its menu, rebuilt from MenuBarState each time it opens; a left click
// opens the same menu. The icon shows the paused image while capture is paused and carries
// the capture status line as its tooltip.
class TrayMenu final : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openReview;
        std::function<void()> openSettings; // absent: no settings window yet
        std::function<void()> quit;
    };

    TrayMenu(CaptureSession& capture, Actions actions, QObject* parent = nullptr);
    ~TrayMenu() override;

    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* menu() const { return m_menu; }
    // Fills the menu for the current capture status.
    void rebuild();

    // The normal icon with a slash drawn through it (the clear band keeps the slash readable).
    static QIcon pausedIcon(const QIcon& icon);
    static QIcon normalIcon();

private:
    void updateIcon();
    void restoreAccess();

    CaptureSession& m_capture;
    Actions m_actions;
    QMenu* m_menu;
    QSystemTrayIcon* m_tray;
};

} // namespace marrowby
