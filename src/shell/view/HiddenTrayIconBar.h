#pragma once

#include "shell/model/HiddenTrayBarPlacement.h"
#include "shell/model/MenuBarIconNotice.h"

#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QSystemTrayIcon;

namespace marrowby {

// The tray icon as the notice sees it: drawn when the desktop has a tray and the icon shows.
class SystemTrayIconLocator final : public MenuBarIconLocating {
public:
    explicit SystemTrayIconLocator(QSystemTrayIcon* icon) : m_icon(icon) {}
    bool isIconDrawn() override;
    bool hasTrayHost() override;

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
    // A window already gone is no window.
    QPointer<QMainWindow> m_window;
    std::function<bool()> m_isDisplayAsleep;
};

// Tells the notice when the main window is shown, hidden, minimized or made full screen, and
// when the application becomes active or the screens change; tells the bar's placement where
// the pointer is and when the window is laid out anew. A window being shown is evaluated
// before it reaches the screen, so a bar that is due is in place when the window appears.
// It must not outlive the notice or the placement; the window may outlive it.
class HiddenTrayNoticeWatch final : public QObject {
    Q_OBJECT
public:
    HiddenTrayNoticeWatch(MenuBarIconNotice& notice, HiddenTrayBarPlacement& placement,
                          QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void evaluateSoon();

    MenuBarIconNotice& m_notice;
    HiddenTrayBarPlacement& m_placement;
    QPointer<QWidget> m_window;
};

// The thin bar across the top of the review screen while the placement presents it: the
// sentence on one line and "Learn More…", which opens the support page.
class HiddenTrayIconBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 41;

    explicit HiddenTrayIconBar(HiddenTrayBarPlacement& placement, QWidget* parent = nullptr);

    static QString sentence();
    // The sentence as the bar shows it now: cut with an ellipsis when it does not fit.
    QString shownText() const;
    QPushButton* learnMoreButton() const { return m_learnMore; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void fitText();

    QPointer<HiddenTrayBarPlacement> m_placement;
    QLabel* m_text;
    QPushButton* m_learnMore;
};

} // namespace marrowby
