/*
 * Tests MenuBarIconNotice, which shows a notice when the tray icon is not drawn while the review
 * window is in view. It asks a locator about the tray and icon and a window source for a snapshot,
 * then counts an uninterrupted hold from the time source. While the hold runs it keeps one wake
 * scheduled for the seconds left. Evaluation happens on construction, on evaluate() and when the
 * wake fires. With a clock passed last it also re-evaluates as that clock advances, and
 * TaskMenuBarNoticeWake is tested on that same clock.
 */
#include "shell/model/MenuBarIconNotice.h"
#include "support/FakeCaptureClock.h"
#include "support/FixedTimeSource.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace test;

// The defaults are a tray host present and an icon not drawn, which is the case the notice waits
// on.
struct FakeLocator final : MenuBarIconLocating {
    bool drawn = false;
    bool trayHost = true;
    bool isIconDrawn() override { return drawn; }
    bool hasTrayHost() override { return trayHost; }
};

struct FakeWindow final : ReviewWindowSourcing {
    // The default is a visible window that is not full screen, with the third flag true; the cases
    // below keep the notice away by clearing visibility, setting full screen or clearing the third
    // flag.
    std::optional<ReviewWindowSnapshot> window = ReviewWindowSnapshot{true, false, true};
    std::optional<ReviewWindowSnapshot> snapshot() override { return window; }
};

// Records the pending wake; the test fires it.
struct FakeWake final : MenuBarNoticeWakeScheduling {
    std::optional<double> pendingAfter;
    std::function<void()> action;
    int schedules = 0;
    // Only the latest action is kept, like a single pending wake; schedules counts every call.
    void schedule(double seconds, std::function<void()> next) override {
        ++schedules;
        pendingAfter = seconds;
        action = std::move(next);
    }
    void cancel() override {
        pendingAfter.reset();
        action = {};
    }
    // The action is taken out and pendingAfter is reset before the action runs, so a wake it
    // schedules again is kept.
    void fire() {
        auto next = std::exchange(action, {});
        pendingAfter.reset();
        if (next)
            next();
    }
};

struct NoticeFixture : ::testing::Test {
    std::shared_ptr<FakeLocator> locator = std::make_shared<FakeLocator>();
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    // Time starts at 1000 and moves only through advance.
    std::shared_ptr<FixedTimeSource> clock = std::make_shared<FixedTimeSource>(Instant(1000));
    std::shared_ptr<FakeWake> wake = std::make_shared<FakeWake>();
    std::unique_ptr<MenuBarIconNotice> make() {
        // No periodic clock, so evaluation runs only on construction, on evaluate() and on fired
        // wakes.
        return std::make_unique<MenuBarIconNotice>(locator, window, clock, wake, nullptr);
    }
};

TEST_F(NoticeFixture, ShownAfterTenUninterruptedSecondsCountedFromTheFirstFinding) {
    auto notice = make();
    QSignalSpy shown(notice.get(), &MenuBarIconNotice::isShownChanged);
    EXPECT_FALSE(notice->isShown());
    // Construction evaluates at once, and since the conditions hold it schedules the full 10 s.
    EXPECT_EQ(wake->pendingAfter, 10.0);
    clock->advance(4);
    notice->evaluate(); // e.g. the window's visibility changed
    // Re-evaluating 4 s in keeps the original start, so 10 − 4 = 6 s remain.
    EXPECT_EQ(wake->pendingAfter, 6.0);
    clock->advance(6);
    // At 10 s the wake fires, the notice shows and no further wake is needed.
    wake->fire();
    EXPECT_TRUE(notice->isShown());
    EXPECT_FALSE(wake->pendingAfter);
    notice->evaluate();
    EXPECT_EQ(shown.count(), 1); // an equal value is stored silently

    locator->drawn = true;
    notice->evaluate();
    EXPECT_FALSE(notice->isShown());
    // A drawn icon ends the hold and clears its start.
    EXPECT_EQ(notice->heldSince(), std::nullopt);
}

// Hidden at 9.9 s, the hold is dropped and the wake cancelled; visible again at 10.9 s, the count
// restarts from then with a full 10 s.
TEST_F(NoticeFixture, ABreakBeforeTenSecondsRestartsTheCount) {
    auto notice = make();
    clock->advance(9.9);
    window->window->isVisible = false;
    notice->evaluate();
    EXPECT_FALSE(wake->pendingAfter);
    window->window->isVisible = true;
    clock->advance(1);
    notice->evaluate();
    EXPECT_EQ(wake->pendingAfter, 10.0);
    EXPECT_FALSE(notice->isShown());
}

TEST_F(NoticeFixture, NoBarWithoutAWindowInViewOnAnAwakeDisplay) {
    const std::optional<ReviewWindowSnapshot> cases[] = {
        std::nullopt,
        ReviewWindowSnapshot{true, true, true},
        ReviewWindowSnapshot{false, false, true},
        ReviewWindowSnapshot{true, false, false},
    };
    // A fresh notice for each case: even 60 s later, nothing is shown or scheduled.
    for (const auto& snapshot : cases) {
        window->window = snapshot;
        auto notice = make();
        clock->advance(60);
        notice->evaluate();
        EXPECT_FALSE(notice->isShown());
        EXPECT_FALSE(wake->pendingAfter);
    }
}

// With no tray host there is no grace period, only the window conditions.
TEST_F(NoticeFixture, WithoutAnyTrayOnTheSessionTheBarIsDueAsSoonAsTheWindowIsInView) {
    locator->trayHost = false;
    window->window->isVisible = false;
    auto notice = make();
    QSignalSpy shown(notice.get(), &MenuBarIconNotice::isShownChanged);
    EXPECT_FALSE(notice->isShown()); // no window in view: nothing to say yet

    window->window->isVisible = true;
    notice->evaluate();
    EXPECT_TRUE(notice->isShown());
    EXPECT_FALSE(wake->pendingAfter) << "nothing to wait for";
    EXPECT_EQ(shown.count(), 1);

    // The usual conditions still hold: hidden, full screen or asleep, there is no bar.
    window->window->isFullScreen = true;
    notice->evaluate();
    EXPECT_FALSE(notice->isShown());
    window->window->isFullScreen = false;
    notice->evaluate();
    EXPECT_TRUE(notice->isShown());

    // A tray that comes up and draws the icon takes the bar away.
    locator->trayHost = true;
    locator->drawn = true;
    notice->evaluate();
    EXPECT_FALSE(notice->isShown());
}

// A tray host with no icon drawn starts the 10 s hold. Losing the host 3 s in shows the notice at
// once and cancels the wake.
TEST_F(NoticeFixture, ATrayThatIsThereButShowsNoIconYetStillGetsItsTenSeconds) {
    locator->trayHost = true;
    locator->drawn = false;
    auto notice = make();
    EXPECT_FALSE(notice->isShown());
    EXPECT_EQ(wake->pendingAfter, 10.0);
    // The tray goes away while the hold runs: the bar need wait no longer.
    clock->advance(3);
    locator->trayHost = false;
    notice->evaluate();
    EXPECT_TRUE(notice->isShown());
    EXPECT_FALSE(wake->pendingAfter);
}

// A second schedule replaces the first, so advancing past both deadlines runs only the second;
// cancel drops a pending wake.
TEST(TaskMenuBarNoticeWake, OnlyTheLastScheduledWakeRuns) {
    auto clock = std::make_shared<FakeCaptureClock>(Instant(0));
    TaskMenuBarNoticeWake wake(clock);
    QStringList ran;
    wake.schedule(5, [&] { ran.append("first"); });
    wake.schedule(8, [&] { ran.append("second"); });
    EXPECT_TRUE(wake.isPending());
    clock->advance(10);
    EXPECT_EQ(ran, QStringList{"second"});
    EXPECT_FALSE(wake.isPending());
    wake.schedule(1, [&] { ran.append("cancelled"); });
    wake.cancel();
    clock->advance(2);
    EXPECT_EQ(ran, QStringList{"second"});
}

// No evaluate() call here: the wake shows the notice at 10 s, and the clock passed last lets the
// notice see the drawn icon within the next 60 s.
TEST(MenuBarIconNotice, ReEvaluatesEveryMinute) {
    auto clock = std::make_shared<FakeCaptureClock>(Instant(0));
    auto locator = std::make_shared<FakeLocator>();
    auto window = std::make_shared<FakeWindow>();
    MenuBarIconNotice notice(locator, window, clock, std::make_shared<TaskMenuBarNoticeWake>(clock),
                             clock);
    clock->advance(10);
    EXPECT_TRUE(notice.isShown());
    locator->drawn = true;
    clock->advance(60);
    EXPECT_FALSE(notice.isShown());
}

} // namespace
} // namespace marrowby
