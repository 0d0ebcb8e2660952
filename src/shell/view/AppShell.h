#pragma once

#include "design/LocalDataProblemView.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace marrowby {

class AppEnvironment;
class AppNavigation;
class MainWindow;
class ReviewBadgeModel;
class SidebarCaptureLine;

// Binds the main window to the environment: the recovery view covers the detail column while
// the store cannot be opened, the capture line follows the capture status, the Review badge is
// counted again whenever the window is shown, the destination changes or history is deleted,
// and the setup window opens once per launch until the setup is completed.
class AppShell : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> quit;            // through the one termination path
        std::function<void()> openSetupWindow; // absent: there is no setup window
    };

    AppShell(MainWindow& window, AppEnvironment& environment, AppNavigation& navigation,
             Actions actions, QObject* parent = nullptr);
    ~AppShell() override;

    ReviewBadgeModel& badge() const { return *m_badge; }
    SidebarCaptureLine* captureLine() const { return m_captureLine; }
    LocalDataProblemView* recoveryView() const { return m_recovery; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStoreProblem();
    void refreshBadge();
    void presentSetupSoon();
    void presentSetupIfNeeded();

    MainWindow& m_window;
    AppEnvironment& m_environment;
    AppNavigation& m_navigation;
    Actions m_actions;
    ReviewBadgeModel* m_badge;
    SidebarCaptureLine* m_captureLine;
    QPointer<LocalDataProblemView> m_recovery;
};

} // namespace marrowby
