/*
 * Checks that MainWindow and AppNavigation stay in step. Clicking a sidebar row changes the
 * navigation's destination and the shown screen, and a navigate call made elsewhere moves the
 * sidebar selection with it. It also checks that destinations with no screen get an EmptyState,
 * that plugged-in factories run on every visit, and the window's sizes. Both helpers read the
 * window only through sidebar(), sidebarModel() and currentScreen().
 */
#include "app/AppNavigation.h"
#include "design/EmptyState.h"
#include "shell/model/SidebarModel.h"
#include "shell/view/MainWindow.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// Sends a real mouse click to the centre of the row's visual rectangle, so selection goes through
// the view's event handling. The rectangle only has geometry once the window is laid out and
// shown.
void clickRow(MainWindow& window, SidebarDestination destination) {
    QListView* list = window.sidebar();
    const QRect rect =
        list->visualRect(window.sidebarModel()->index(SidebarModel::rowOf(destination)));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Reads the screen's "destination" property as a string; an unset property gives an empty string.
QString shownDestination(const MainWindow& window) {
    return window.currentScreen()->property("destination").toString();
}

} // namespace

TEST(MainWindowTests, SidebarRowsSwitchScreensAndFollowNavigation) {
    AppNavigation navigation;
    MainWindow window(navigation);
    window.show();
    // Without exposure the sidebar has no geometry, and clickRow would hit nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Opens on review, which is the first sidebar row.
    EXPECT_EQ(shownDestination(window), QStringLiteral("review"));
    EXPECT_EQ(window.sidebar()->currentIndex().row(), 0);

    clickRow(window, SidebarDestination::clients);
    EXPECT_EQ(navigation.destination(), SidebarDestination::clients);
    EXPECT_EQ(shownDestination(window), QStringLiteral("clients"));

    // A request from elsewhere (a menu command) moves the selected row with the screen.
    navigation.navigate(SidebarDestination::rules);
    EXPECT_EQ(window.sidebar()->currentIndex().row(),
              SidebarModel::rowOf(SidebarDestination::rules));
    EXPECT_TRUE(window.sidebar()->selectionModel()->isSelected(window.sidebar()->currentIndex()));
    EXPECT_EQ(shownDestination(window), QStringLiteral("rules"));

    // Clearing the selection keeps the destination selected.
    window.sidebar()->clearSelection();
    // Clearing the selection neither moves the navigation nor leaves the rules row unselected.
    EXPECT_TRUE(window.sidebar()->selectionModel()->isSelected(
        window.sidebarModel()->index(SidebarModel::rowOf(SidebarDestination::rules))));
    EXPECT_EQ(navigation.destination(), SidebarDestination::rules);
}

TEST(MainWindowTests, DestinationsWithoutAScreenShowAnHonestPlaceholder) {
    AppNavigation navigation;
    MainWindow window(navigation);
    navigation.navigate(SidebarDestination::records);
    // qobject_cast yields null for any other widget type, so the ASSERT stops the test before the
    // title is read.
    auto* placeholder = qobject_cast<EmptyState*>(window.currentScreen());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->title(), QStringLiteral("Records"));
    EXPECT_EQ(placeholder->message(),
              QStringLiteral("Records is not available in this version yet."));
}

TEST(MainWindowTests, PluggedScreensAreBuiltAfreshOnEveryVisit) {
    AppNavigation navigation;
    MainWindow window(navigation);
    int built = 0;
    // The factory counts its calls. Registering it alone must not build a screen.
    window.setScreenFactory(SidebarDestination::records, [&built] {
        ++built;
        return new QLabel(QStringLiteral("records screen"));
    });
    EXPECT_EQ(built, 0);

    navigation.navigate(SidebarDestination::records);
    // QPointer becomes null once the widget is destroyed, which lets the test see that the old
    // screen is deleted.
    QPointer<QWidget> first = window.currentScreen();
    EXPECT_EQ(qobject_cast<QLabel*>(first.data())->text(), QStringLiteral("records screen"));
    navigation.navigate(SidebarDestination::clients);
    navigation.navigate(SidebarDestination::records);
    // Two visits give two builds, so screens are not cached between visits.
    EXPECT_EQ(built, 2);
    EXPECT_NE(window.currentScreen(), first.data());
    // Widgets released with deleteLater are only destroyed when DeferredDelete events are
    // delivered. Flushing them here makes the deletion visible without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // the screen that left was deleted with its model

    // Plugging in the shown destination's screen replaces its placeholder at once.
    navigation.navigate(SidebarDestination::rules);
    // Registering a factory for the destination already shown swaps its screen without a new
    // navigate call.
    window.setScreenFactory(SidebarDestination::rules,
                            [] { return new QLabel(QStringLiteral("rules screen")); });
    EXPECT_EQ(qobject_cast<QLabel*>(window.currentScreen())->text(),
              QStringLiteral("rules screen"));
}

TEST(MainWindowTests, OpensAtItsDefaultSizeAndKeepsItsMinimum) {
    AppNavigation navigation;
    MainWindow window(navigation);
    EXPECT_EQ(window.size(), QSize(1200, 760));
    EXPECT_EQ(window.minimumSize(), QSize(820, 468));
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
}
