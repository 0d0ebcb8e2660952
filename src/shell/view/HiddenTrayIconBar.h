#pragma once

#include "shell/model/MenuBarIconNotice.h"

#include <QToolBar>
#include <memory>

class QMainWindow;
class QSystemTrayIcon;

namespace marrowby {

// The tray icon as the notice sees it: drawn when the desktop has a tray and the icon shows.
class SystemTrayIconLocator final : public MenuBarIconLocating {
public:
    explicit SystemTrayIconLocator(QSystemTrayIcon* icon) : m_icon(icon) {}
    bool isIconDrawn() override;

private:
    QSystemTrayIcon* m_icon;
};

// The main window as the notice sees it; a powered-down display (DPMS) counts as asleep.
class MainWindowSource final : public ReviewWindowSourcing {
public:
    MainWindowSource(QMainWindow* window, std::function<bool()> isDisplayAsleep)
        : m_window(window), m_isDisplayAsleep(std::move(isDisplayAsleep)) {}
    std::optional<ReviewWindowSnapshot> snapshot() override;

private:
    QMainWindow* m_window;
    std::function<bool()> m_isDisplayAsleep;
};

// The thin bar across the top of the main window shown while the notice is raised: the
// sentence and "Learn More…", which opens the support page. It also tells the notice when the
// window is shown, hidden, minimized or made full screen, and when the application becomes
// active or the screens change.
class HiddenTrayIconBar final : public QToolBar {
    Q_OBJECT
public:
    HiddenTrayIconBar(MenuBarIconNotice& notice, QMainWindow* window);

    static QString sentence();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void evaluateSoon();

    MenuBarIconNotice& m_notice;
};

} // namespace marrowby
