/*
 * Checks how the app shell ties store health, navigation, the sidebar capture line and the review
 * badge to the main window. The fixture builds a hosted environment whose store opener throws a
 * StoreError a chosen number of times, and a manual sleeper clock that holds retry waits until a
 * test wakes them. It then builds the window and the shell over that environment. Tests set
 * failingOpens before calling make(). The quit and setup actions only bump counters, so tests can
 * check how often the shell fires them.
 */
#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "app/AppPreferences.h"
#include "design/EmptyState.h"
#include "design/LocalDataProblemView.h"
#include "domain/CaptureText.h"
#include "engines/ReviewTestData.h"
#include "shell/model/ReviewBadgeModel.h"
#include "shell/model/SidebarModel.h"
#include "shell/view/AppShell.h"
#include "shell/view/MainWindow.h"
#include "shell/view/SidebarCaptureLine.h"
#include "store/ActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "support/AwaitTask.h"
#include "support/FakeAccessibilityTrustProbe.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FixedTimeSource.h"
#include "support/InMemoryPreferences.h"
#include "support/ManualContinuousClock.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// A hosted environment (in-memory store, no capture) whose first store openings can fail.
class AppShellTest : public ::testing::Test {
protected:
    // The store's retry waits sleep on this clock, so tests can count the sleepers and wake them
    // to move a retry forward without real time passing.
    std::shared_ptr<test::ManualContinuousClock> retryClock =
        std::make_shared<test::ManualContinuousClock>();
    std::shared_ptr<test::FixedTimeSource> clock =
        std::make_shared<test::FixedTimeSource>(reviewtest::at(0));
    std::shared_ptr<AppPreferences> preferences =
        std::make_shared<AppPreferences>(std::make_shared<test::InMemoryPreferences>());
    // Number of upcoming openStore calls that throw before openings start to succeed; read on each
    // opening, so it must be set before make().
    int failingOpens = 0;
    // Counts calls to the quit action handed to the shell.
    int quits = 0;
    // Counts calls to the setup action handed to the shell.
    int setupOpenings = 0;
    std::unique_ptr<AppEnvironment> environment;
    AppNavigation navigation;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<AppShell> shell;

    // Take the shell down before the environment it watches, and let work that was waiting on
    // the clocks finish while everything it may touch still exists.
    void TearDown() override {
        retryClock->wakeAll();
        QCoreApplication::processEvents();
        shell.reset();
        window.reset();
        QCoreApplication::processEvents();
        environment.reset();
        QCoreApplication::processEvents();
    }

    void make() {
        AppEnvironment::Services services;
        // The bool argument is ignored. Each throw uses up one failure, so with failingOpens = 2
        // the launch and one later opening fail, and the next one opens in memory.
        services.openStore = [this](bool) -> std::shared_ptr<StoreContainer> {
            if (failingOpens > 0) {
                --failingOpens;
                throw StoreError(QStringLiteral("The disk is full."));
            }
            return StoreContainer::openInMemory();
        };
        services.trustProbe = std::make_shared<test::FakeAccessibilityTrustProbe>();
        services.timeSource = clock;
        services.sleeper = retryClock;
        services.pauseStore = std::make_shared<InMemoryCapturePauseStore>();
        services.preferences = preferences;
        environment = test::testEnvironment(std::move(services));
        // The shell keeps references to the window, environment and navigation, so these are built
        // first, and TearDown resets the shell before them.
        window = std::make_unique<MainWindow>(navigation);
        shell = std::make_unique<AppShell>(
            *window, *environment, navigation,
            AppShell::Actions{[this] { ++quits; }, [this] { ++setupOpenings; }});
    }

    // Relies on the current screen carrying a "destination" property naming the sidebar entry it
    // shows.
    QString shownDestination() const {
        return window->currentScreen()->property("destination").toString();
    }
};

} // namespace

TEST_F(AppShellTest, RecoveryViewCoversEveryDestinationUntilARetrySucceeds) {
    failingOpens = 2; // the launch and the first retry attempt
    make();
    window->show();
    LocalDataProblemView* recovery = shell->recoveryView();
    ASSERT_NE(recovery, nullptr);
    // While the store has a problem, the recovery view is the window's detail overlay and covers
    // whatever screen is current.
    EXPECT_EQ(window->detailOverlay(), recovery);
    EXPECT_TRUE(recovery->isVisible());
    EXPECT_EQ(recovery->message(), QStringLiteral("The disk is full."));
    // No retry has run yet, so there is no retry sentence.
    EXPECT_EQ(recovery->retryMessage(), QString());
    EXPECT_TRUE(recovery->retryButton()->isEnabled());
    EXPECT_EQ(recovery->retryButton()->accessibleName(),
              QStringLiteral("Next step, retry reading the data"));
    const QList<QLabel*> labels = recovery->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("Nothing has been deleted or reset.");
    }));

    // The sidebar still moves; the recovery view stays.
    navigation.navigate(SidebarDestination::clients);
    EXPECT_EQ(shownDestination(), QStringLiteral("clients"));
    EXPECT_TRUE(recovery->isVisible());

    // A click starts a retry and disables the button, so the second click does nothing and exactly
    // one wait is sleeping.
    QTest::mouseClick(recovery->retryButton(), Qt::LeftButton);
    EXPECT_TRUE(environment->store().isRetryingStore());
    EXPECT_FALSE(recovery->retryButton()->isEnabled());
    QTest::mouseClick(recovery->retryButton(), Qt::LeftButton); // ignored while retrying
    ASSERT_EQ(retryClock->sleepingCount(), 1u);
    retryClock->wakeAll();
    // Both failures are used up, so once woken the opening succeeds. The overlay goes away and the
    // screen chosen through the sidebar stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !environment->store().hasStoreProblem(); }));
    EXPECT_EQ(window->detailOverlay(), nullptr);
    EXPECT_EQ(shownDestination(), QStringLiteral("clients"));
    EXPECT_TRUE(window->currentScreen()->isVisible());
}

TEST_F(AppShellTest, RetriesUsedUpShowTheRetrySentenceAboveTheLastError) {
    // More failures than this retry run gets through: after two waits are woken it stops retrying
    // with the store still failing.
    failingOpens = 4;
    make();
    window->show();
    LocalDataProblemView* recovery = shell->recoveryView();
    QTest::mouseClick(recovery->retryButton(), Qt::LeftButton);
    for (int wait = 0; wait < 2; ++wait) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return retryClock->sleepingCount() == 1u; }));
        retryClock->wakeAll();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !environment->store().isRetryingStore(); }));
    // The retry sentence comes from the store, and the main message keeps the last error; the
    // button is usable again.
    EXPECT_EQ(recovery->retryMessage(), environment->store().storeRetryMessage());
    EXPECT_FALSE(recovery->retryMessage().isEmpty());
    EXPECT_EQ(recovery->message(), QStringLiteral("The disk is full."));
    EXPECT_TRUE(recovery->retryButton()->isEnabled());
}

TEST_F(AppShellTest, CaptureLineShowsTheStatusAndItsMenuActs) {
    make();
    SidebarCaptureLine* line = shell->captureLine();
    EXPECT_EQ(line->statusText(), QStringLiteral("Not capturing"));
    EXPECT_EQ(line->accessibleName(), QStringLiteral("Not capturing"));
    QStringList titles;
    for (QAction* action : line->menu()->actions())
        titles.append(action->text());
    // The steps below trigger entries by index (0, 2 and last), so they rely on this order.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Open Review"), QStringLiteral("Pause"),
                                   QStringLiteral("Check Again"),
                                   QStringLiteral("Quit ") + appDisplayName()}));
    QStringList pauses;
    // The second entry holds a submenu of pause lengths.
    for (QAction* action : line->menu()->actions().at(1)->menu()->actions())
        pauses.append(action->text());
    EXPECT_EQ(pauses,
              (QStringList{QStringLiteral("15 Minutes"), QStringLiteral("1 Hour"),
                           QStringLiteral("Until Tomorrow"), QStringLiteral("Until I Resume")}));

    navigation.navigate(SidebarDestination::rules);
    // Open Review moves navigation to the review destination from any other one, here from rules.
    line->menu()->actions().at(0)->trigger();
    EXPECT_EQ(navigation.destination(), SidebarDestination::review);
    // With no capture running, Check Again has nothing to ask, so triggering it should not block.
    line->menu()->actions().at(2)->trigger(); // no capture: nothing to ask
    line->menu()->actions().last()->trigger();
    EXPECT_EQ(quits, 1);

    // A narrow sidebar wraps the status onto more lines; none of it is cut.
    const int narrow =
        16 + 16 + 7 + line->fontMetrics().horizontalAdvance(QStringLiteral("capturing")) + 4;
    line->resize(narrow, line->heightForWidth(narrow));
    EXPECT_EQ(line->textLines(), (QStringList{QStringLiteral("Not"), QStringLiteral("capturing")}));
    // Wrapped text needs more height than the same text at 1000 px.
    EXPECT_GT(line->heightForWidth(narrow), line->heightForWidth(1000));
}

TEST_F(AppShellTest, BadgeCountsWhenTheWindowComesOnScreenAndSetupOpensOnce) {
    make();
    // One saved work segment gives the review badge exactly one item to count.
    ActivitySegment work =
        reviewtest::work(reviewtest::id(1), QStringLiteral("org.example.Editor"), 0, 1800);
    test::awaitTask(environment->store().repository()->saveSegments({work}));
    // The count waits for the window to show, so saving alone leaves it at zero.
    EXPECT_EQ(window->sidebarModel()->reviewBadgeCount(), 0);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->sidebarModel()->reviewBadgeCount() == 1; }));
    // Showing the window the first time opened setup once; hiding and showing again does not
    // reopen it.
    EXPECT_EQ(setupOpenings, 1);
    window->hide();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(setupOpenings, 1);

    // Completed setup never opens it.
    preferences->setHasCompletedOnboarding(true);
    // Clearing the presented flag leaves only the completed-onboarding preference to keep setup
    // closed.
    environment->setHasPresentedOnboarding(false);
    window->hide();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(setupOpenings, 1);
}

// At quit the event loop stops with a count still reading the store; the environment going
// delivers the answers it awaits, so the count ends and lets go of the store.
TEST_F(AppShellTest, ACountStillReadingWhenTheAppClosesEndsWithTheEnvironment) {
    make();
    // Weak pointers watch the stores without keeping them alive, so their expiry shows that no
    // pending count still holds them.
    const std::weak_ptr<PersistentReviewStore> store = environment->store().reviewStore();
    const std::weak_ptr<ActivitySegmentRepository> segments = environment->store().repository();
    window->show(); // counts the badge
    // Resets in the same order as TearDown, but without processing events or waking the clock in
    // between.
    shell.reset();
    window.reset();
    environment.reset();
    EXPECT_TRUE(store.expired()) << "a count still holds the review store";
    EXPECT_TRUE(segments.expired()) << "a count still holds the segment store";
}
