#pragma once

#include "app/SidebarDestination.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace marrowby {

class AppNavigation;
class SidebarModel;

// The main window: the sidebar with the four destinations and, beside it, the detail column
// showing the chosen destination's screen.
//
// Screens plug in through setScreenFactory (see shell/view/Screens.cpp, the one place that
// does it). The shell builds a destination's screen each time the destination comes on screen
// and deletes it when another destination is chosen, so every visit loads afresh; a screen
// that must outlive visits keeps its model outside the widget. A destination without a
// factory shows a placeholder saying so.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using ScreenFactory = std::function<QWidget*()>;

    explicit MainWindow(AppNavigation& navigation, QWidget* parent = nullptr);

    void setScreenFactory(SidebarDestination destination, ScreenFactory factory);

    // The screen shown for the current destination (also while the recovery view covers it).
    QWidget* currentScreen() const { return m_screen; }
    QListView* sidebar() const { return m_sidebarList; }
    SidebarModel* sidebarModel() const { return m_sidebarModel; }
    // The column under the destination rows, for the capture line.
    QVBoxLayout* sidebarFooter() const { return m_sidebarFooter; }

    // Covers the detail column with `view` (the recovery view) while it is set; nullptr shows
    // the destination's screen again. The window takes ownership.
    void setDetailOverlay(QWidget* view);
    QWidget* detailOverlay() const { return m_overlay; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDestination(SidebarDestination destination);
    void selectSidebarRow(SidebarDestination destination);
    QWidget* placeholderFor(SidebarDestination destination) const;

    AppNavigation& m_navigation;
    QHash<SidebarDestination, ScreenFactory> m_factories;
    SidebarModel* m_sidebarModel;
    QListView* m_sidebarList;
    QVBoxLayout* m_sidebarFooter;
    QStackedWidget* m_detail;
    QWidget* m_screen = nullptr;
    QWidget* m_overlay = nullptr;
    bool m_placedOnScreen = false;
};

} // namespace marrowby
