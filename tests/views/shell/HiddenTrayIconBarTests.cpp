/*
 * Exercises HiddenTrayIconBar, the bar that says the tray icon cannot be seen. BarWindow wires a
 * FakeTray, a fake clock, a MenuBarIconNotice, a HiddenTrayBarPlacement and a
 * HiddenTrayNoticeWatch around a main window whose central column holds the bar above a content
 * label. The standalone tests cover several cases: with a tray host, the bar appears only after
 * the icon has been missing for ten clock seconds. Without any host, it is already in place as the
 * window is shown. While the pointer is inside the window, showing or hiding the bar waits until
 * the pointer leaves, and its sentence is cut to one line. The last test puts the bar in the real
 * MainWindow and checks it sits only on the review screen.
 */
#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "capture/CaptureCoordinator.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"
#include "review/view/ReviewScreen.h"
#include "shell/view/HiddenTrayIconBar.h"
#include "shell/view/MainWindow.h"
#include "shell/view/Screens.h"
#include "support/AwaitTask.h"
#include "support/FakeCaptureClock.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FixedTimeSource.h"
#include "support/TestCalendars.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace test;

// Answers the notice's tray queries from two flags the test sets; both start false, meaning no
// tray host and no drawn icon.
struct FakeTray final : MenuBarIconLocating {
    bool host = false;
    bool drawn = false;
    bool isIconDrawn() override { return drawn; }
    bool hasTrayHost() override { return host; }
};

void enterWindow(QWidget& window) {
    const QPointF inside(20, 20);
    // A synthetic enter at window point (20, 20), with the global position mapped from it, sent
    // directly so the real cursor never has to move.
    QEnterEvent enter(inside, inside, window.mapToGlobal(inside));
    QApplication::sendEvent(&window, &enter);
}

void leaveWindow(QWidget& window) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&window, &leave);
}

// A window like the main window: the bar at the top of its content, then the content.
struct BarWindow {
    std::shared_ptr<FakeCaptureClock> clock = std::make_shared<FakeCaptureClock>(Instant(0));
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
    QMainWindow window;
    // Every time-related argument is the same fake clock, so for the notice time passes only when
    // a test advances it.
    MenuBarIconNotice notice{tray,
                             std::make_shared<MainWindowSource>(&window, [] { return false; }),
                             clock, std::make_shared<TaskMenuBarNoticeWake>(clock), clock};
    HiddenTrayBarPlacement placement;
    // Declared after notice and placement, which it is built from; members are destroyed in
    // reverse order, so the watch goes before them.
    HiddenTrayNoticeWatch watch{notice, placement, &window};
    HiddenTrayIconBar* bar = nullptr;
    QLabel* content = nullptr;

    BarWindow() {
        auto* central = new QWidget;
        auto* column = new QVBoxLayout(central);
        // Zero margins and spacing put the content's top exactly at the bar's height, which the
        // layout checks compare against kHeight.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        bar = new HiddenTrayIconBar(placement);
        column->addWidget(bar);
        content = new QLabel(QStringLiteral("content"));
        column->addWidget(content, 1);
        window.setCentralWidget(central);
        window.resize(900, 500);
        // Away from the pointer: a window shown under it is entered at once.
        QCursor::setPos(0, 0);
        window.move(200, 200);
    }
    // The destructor body runs before any member is destroyed, so the window is hidden while the
    // notice and watch still exist.
    ~BarWindow() { window.hide(); }
};

TEST(HiddenTrayIconBar, WithATrayItAppearsOnceTheIconHasBeenMissingForTenSeconds) {
    BarWindow w;
    w.tray->host = true;
    w.window.show();
    pumpEvents();
    EXPECT_FALSE(w.bar->isVisible());
    // The host is present but no icon is drawn, so this advance makes the icon missing for the
    // full ten seconds.
    w.clock->advance(10);
    pumpEvents();
    EXPECT_TRUE(w.bar->isVisible());
    EXPECT_EQ(w.bar->learnMoreButton()->text(), QString::fromUtf8("Learn More\u2026"));

    // A hidden window lowers the flag; shown again, the count starts afresh, so the bar is
    // gone before the window appears.
    w.window.hide();
    pumpEvents();
    EXPECT_FALSE(w.notice.isShown());
    w.window.show();
    // Checked straight after show with no events pumped: the fresh count must already have removed
    // the bar.
    EXPECT_FALSE(w.bar->isVisible());
}

TEST(HiddenTrayIconBar, WithoutAnyTrayItIsInPlaceWhenTheWindowAppears) {
    BarWindow w;
    w.window.show();
    // Decided while the window was being shown, not after: nothing moves once it is on screen.
    EXPECT_TRUE(w.bar->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    pumpEvents();
    // With no tray host the bar takes the top kHeight pixels and the label starts just below them.
    EXPECT_EQ(w.content->y(), HiddenTrayIconBar::kHeight);
    EXPECT_EQ(w.bar->height(), HiddenTrayIconBar::kHeight);
}

TEST(HiddenTrayIconBar, NeverMovesTheContentWhileThePointerIsInTheWindow) {
    BarWindow w;
    w.tray->host = true;
    w.tray->drawn = true;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    pumpEvents();
    // Recorded in window coordinates so any shift caused by the bar can be measured below.
    const int contentTop = w.content->mapTo(&w.window, QPoint()).y();

    // The tray goes away under a user working in the window.
    enterWindow(w.window);
    w.tray->host = false;
    w.tray->drawn = false;
    // Evaluated directly instead of waiting on the clock, so the notice's state changes while the
    // pointer is still inside.
    w.notice.evaluate();
    pumpEvents();
    EXPECT_TRUE(w.notice.isShown());
    EXPECT_FALSE(w.bar->isVisible());
    EXPECT_EQ(w.content->mapTo(&w.window, QPoint()).y(), contentTop);

    leaveWindow(w.window);
    pumpEvents();
    // Once the pointer is out, the pending placement applies and the content drops by exactly one
    // bar height.
    EXPECT_TRUE(w.bar->isVisible());
    EXPECT_EQ(w.content->mapTo(&w.window, QPoint()).y(), contentTop + HiddenTrayIconBar::kHeight);

    // It comes back: the bar stays until the pointer is out again.
    enterWindow(w.window);
    w.tray->host = true;
    w.tray->drawn = true;
    // The icon is back, but the bar must stay while the pointer is inside; it goes only after the
    // leave below.
    w.notice.evaluate();
    pumpEvents();
    EXPECT_TRUE(w.bar->isVisible());
    leaveWindow(w.window);
    pumpEvents();
    EXPECT_FALSE(w.bar->isVisible());
}

TEST(HiddenTrayIconBar, KeepsItsSentenceToOneLine) {
    BarWindow w;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    pumpEvents();
    EXPECT_TRUE(HiddenTrayIconBar::sentence().startsWith(
        "Marrowby's menu bar icon isn't visible on this display."));
    // Narrowing the window to 500 pixels forces the sentence to be elided. The shown text must
    // then end in a single ellipsis and be a prefix of the sentence, with the full sentence kept
    // in the label's tooltip.
    w.window.resize(500, 400);
    pumpEvents();
    const QString shown = w.bar->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(HiddenTrayIconBar::sentence().startsWith(shown.chopped(1)));
    EXPECT_TRUE(w.bar->findChild<QLabel*>()->toolTip().contains(HiddenTrayIconBar::sentence()));
    EXPECT_EQ(w.bar->height(), HiddenTrayIconBar::kHeight);
    // The button has to fit inside the bar's fixed height, so the bar stays one line high.
    EXPECT_LE(w.bar->learnMoreButton()->geometry().bottom(), HiddenTrayIconBar::kHeight);
}

// The main window with its screens: the bar belongs to the review screen alone.
class HiddenTrayIconBarInMainWindowTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeCaptureClock> clock =
        std::make_shared<FakeCaptureClock>(instantAt("2026-03-10T18:00:00", "Europe/Berlin"));
    FakeEnvironmentServices fakes{clock};
    // An English (US) locale, so the button text and sentence compare as written.
    AppEnvironment environment{{true, true, QLocale(QLocale::English, QLocale::UnitedStates)},
                               fakes.services()};
    AppNavigation navigation;
    ReviewModel model{calendarIn("Europe/Berlin"), std::make_shared<FixedTimeSource>(instantAt(
                                                       "2026-03-10T08:00:00", "Europe/Berlin"))};
    ReviewWorkspace workspace{&model};
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MenuBarIconNotice> notice;
    HiddenTrayBarPlacement placement;
    std::unique_ptr<HiddenTrayNoticeWatch> watch;
    std::unique_ptr<ScreenContext> context;

    void SetUp() override {
        pumpEvents();
        // The window is made first, because the notice's window source and the watch both take its
        // pointer.
        window = std::make_unique<MainWindow>(navigation);
        notice = std::make_unique<MenuBarIconNotice>(
            tray, std::make_shared<MainWindowSource>(window.get(), [] { return false; }), clock,
            std::make_shared<TaskMenuBarNoticeWake>(clock), clock);
        watch = std::make_unique<HiddenTrayNoticeWatch>(*notice, placement, window.get());
        context = std::make_unique<ScreenContext>(
            ScreenContext{environment, navigation, workspace, [] {}, &placement, nullptr});
        installScreens(*window, *context);
        window->resize(1200, 760);
    }
    void TearDown() override {
        // Teardown order: the window goes first, then the watch, and only then is capture shut
        // down and the remaining events processed.
        window.reset();
        watch.reset();
        awaitTask(environment.capture().coordinator()->shutdown());
        QCoreApplication::processEvents();
    }
};

TEST_F(HiddenTrayIconBarInMainWindowTest, StandsAtTheTopOfTheReviewScreenOnly) {
    window->show();
    auto* review = qobject_cast<ReviewScreen*>(window->currentScreen());
    ASSERT_NE(review, nullptr);
    ASSERT_NE(review->notice(), nullptr);
    // The fake tray has no host, so the bar is visible from the window's first show.
    EXPECT_TRUE(review->notice()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    pumpEvents();
    EXPECT_EQ(review->notice()->mapTo(review, QPoint()).y(), 0);
    EXPECT_EQ(review->toolbar()->mapTo(review, QPoint()).y(), HiddenTrayIconBar::kHeight);
    // Across the review screen, beside the sidebar, not over it.
    EXPECT_EQ(review->notice()->width(), review->width());
    // The review screen starts to the right of the window's left edge, so the full-width bar lies
    // beside the sidebar and not over it.
    EXPECT_GT(review->mapTo(window.get(), QPoint()).x(), 0);

    navigation.navigate(SidebarDestination::records);
    pumpEvents();
    // The records screen carries no bar, and any bar still in the window must be hidden.
    EXPECT_EQ(window->currentScreen()->findChild<HiddenTrayIconBar*>(), nullptr);
    for (const HiddenTrayIconBar* bar : window->findChildren<HiddenTrayIconBar*>())
        EXPECT_FALSE(bar->isVisible());

    // Back on Review, the new screen has the bar from the start.
    navigation.navigate(SidebarDestination::review);
    pumpEvents();
    // Fetched again, since the earlier pointer belongs to the screen that was left.
    review = qobject_cast<ReviewScreen*>(window->currentScreen());
    ASSERT_NE(review, nullptr);
    EXPECT_TRUE(review->notice()->isVisible());
}

} // namespace
} // namespace marrowby
