/*
 * Drives AccessibilityPermissionMonitor with a fake trust probe and a manual clock, and checks
 * which states it publishes and when it polls. Each states() call gives a stream whose first value
 * is the current state. While access is untrusted, the monitor sleeps 2 s between probes, and
 * wakeAll resumes every sleeper at once. TearDown stops the monitor and waits for pollsEnded, so
 * no poll coroutine outlives its fixture.
 */
#include "capture/AccessibilityPermissionMonitor.h"
#include "capture/AccessibilitySettingsURL.h"

#include "support/AwaitTask.h"
#include "support/FakeAccessibilityTrustProbe.h"
#include "support/FakeCaptureClock.h"
#include "support/ManualContinuousClock.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

using State = CapturePermissionState;

// probe and clock are shared pointers, so the test holds the same objects the monitor uses and can
// flip trust or wake sleepers between steps; they are declared before monitor, which is built from
// them in that order.
class PermissionMonitorTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeAccessibilityTrustProbe> probe =
        std::make_shared<FakeAccessibilityTrustProbe>();
    std::shared_ptr<ManualContinuousClock> clock = std::make_shared<ManualContinuousClock>();
    AccessibilityPermissionMonitor monitor{probe, clock};

    // A cancelled poll ends at the next turn of the event loop; let it, so none outlives the
    // test.
    void TearDown() override {
        monitor.stop();
        awaitTask(monitor.pollsEnded());
    }
};

} // namespace

// With trust already present, the first state is granted and no sleep is ever requested.
TEST_F(PermissionMonitorTest, TrustPresentAtSubscriptionGivesGrantedFirstAndNoPolling) {
    probe->trusted = true;
    auto states = monitor.states();
    EXPECT_EQ(states.takeBuffered(), QList<State>{State::granted});
    EXPECT_FALSE(monitor.isPolling());
    EXPECT_EQ(clock->sleepingCount(), 0u);
}

// The first wake finds trust still missing, publishes nothing and sleeps again; the second finds
// it, so exactly two sleeps of 2.0 s each are recorded.
TEST_F(PermissionMonitorTest, PollsEveryTwoSecondsUntilTrustAppearsThenPublishesGrantedOnce) {
    auto states = monitor.states();
    EXPECT_EQ(states.takeBuffered(), QList<State>{State::notGranted});
    ASSERT_EQ(clock->sleepingCount(), 1u);

    clock->wakeAll(); // still untrusted: nothing published, next sleep begins
    EXPECT_TRUE(states.takeBuffered().isEmpty());
    EXPECT_EQ(clock->sleepingCount(), 1u);

    probe->trusted = true;
    clock->wakeAll();
    EXPECT_EQ(states.takeBuffered(), QList<State>{State::granted});
    EXPECT_FALSE(monitor.isPolling());
    EXPECT_EQ(clock->sleepingCount(), 0u);
    EXPECT_EQ(clock->requestedDurations(), (std::vector<double>{2.0, 2.0}));
}

// The second requestAccess does not prompt again. The state stays awaitingUserAction across an
// untrusted wake, and a sleeping count of 1 shows that no second poll was started.
TEST_F(PermissionMonitorTest, RequestAccessPromptsOnceAndWaitsForTrust) {
    auto states = monitor.states();
    monitor.requestAccess();
    monitor.requestAccess();
    EXPECT_EQ(probe->promptCount, 1);
    EXPECT_TRUE(monitor.hasPrompted());
    EXPECT_EQ(states.takeBuffered(), (QList<State>{State::notGranted, State::awaitingUserAction}));

    clock->wakeAll();
    EXPECT_EQ(monitor.state(), State::awaitingUserAction);
    EXPECT_EQ(clock->sleepingCount(), 1u) << "one poll task only";

    probe->trusted = true;
    clock->wakeAll();
    EXPECT_EQ(states.takeBuffered(), QList<State>{State::granted});
}

// The second subscription probes at once and finds trust. Waking the first poll afterwards must
// not probe, so the check count taken before the wake stays the same.
TEST_F(PermissionMonitorTest, ANewSubscriptionThatFindsTrustEndsTheRunningPoll) {
    auto first = monitor.states();
    ASSERT_TRUE(monitor.isPolling());
    probe->trusted = true;
    auto second = monitor.states();
    EXPECT_EQ(second.takeBuffered(), QList<State>{State::granted});
    EXPECT_FALSE(monitor.isPolling());
    const int checks = probe->checkCount;
    clock->wakeAll();
    EXPECT_EQ(probe->checkCount, checks) << "the old poll ends without probing";
    EXPECT_EQ(clock->sleepingCount(), 0u);
}

// A monitor that is already granted has nothing to request, so it neither prompts nor marks itself
// as having prompted.
TEST_F(PermissionMonitorTest, RequestAccessWhileGrantedDoesNothing) {
    probe->trusted = true;
    auto states = monitor.states();
    monitor.requestAccess();
    EXPECT_EQ(probe->promptCount, 0);
    EXPECT_FALSE(monitor.hasPrompted());
    EXPECT_EQ(states.takeBuffered(), QList<State>{State::granted});
}

// Trust lost while granted is not seen until refresh. In this case refresh publishes revoked
// twice, then polling resumes, and only a wake that finds trust again publishes granted.
TEST_F(PermissionMonitorTest, LostTrustWhileGrantedShowsOnlyAtRefreshWhichRevokesAndPollsAgain) {
    probe->trusted = true;
    auto states = monitor.states();
    states.takeBuffered();
    probe->trusted = false;
    EXPECT_EQ(monitor.state(), State::granted);

    monitor.refresh();
    EXPECT_EQ(states.takeBuffered(), (QList<State>{State::revoked, State::revoked}));
    EXPECT_TRUE(monitor.isPolling());

    clock->wakeAll();
    EXPECT_TRUE(states.takeBuffered().isEmpty());
    probe->trusted = true;
    clock->wakeAll();
    EXPECT_EQ(states.takeBuffered(), QList<State>{State::granted});
}

// Even with no change, refresh yields the current state again, and the single poll keeps sleeping.
TEST_F(PermissionMonitorTest, RefreshYieldsAnUnchangedStateOnceMore) {
    auto states = monitor.states();
    monitor.refresh();
    EXPECT_EQ(states.takeBuffered(), (QList<State>{State::notGranted, State::notGranted}));
    EXPECT_EQ(clock->sleepingCount(), 1u);
}

// While access has never been granted, reportAccessDisabled leaves the state at notGranted. Once a
// refresh has seen trust, the same report publishes revoked and starts polling.
TEST_F(PermissionMonitorTest, ReportAccessDisabledRevokesUnlessNeverGranted) {
    auto states = monitor.states();
    monitor.reportAccessDisabled();
    EXPECT_EQ(monitor.state(), State::notGranted);

    probe->trusted = true;
    monitor.refresh();
    probe->trusted = false;
    states.takeBuffered();
    monitor.reportAccessDisabled();
    EXPECT_EQ(states.takeBuffered(), QList<State>{State::revoked});
    EXPECT_TRUE(monitor.isPolling());
}

// stop finishes the stream and cancels the sleep but keeps the last state, so a later subscription
// starts from awaitingUserAction and polls again with one sleeper.
TEST_F(PermissionMonitorTest, StopFinishesTheStreamAndANewSubscriptionPollsAgain) {
    auto first = monitor.states();
    monitor.requestAccess();
    const int checks = probe->checkCount;
    monitor.stop();
    EXPECT_FALSE(monitor.isPolling());
    first.takeBuffered();
    EXPECT_TRUE(first.isFinished());
    EXPECT_EQ(monitor.state(), State::awaitingUserAction);

    EXPECT_EQ(clock->sleepingCount(), 0u) << "stopping ends the sleep in progress";
    awaitTask(monitor.pollsEnded());
    EXPECT_EQ(probe->checkCount, checks) << "the cancelled poll ends without probing";

    auto second = monitor.states();
    EXPECT_EQ(second.takeBuffered(), QList<State>{State::awaitingUserAction});
    EXPECT_TRUE(monitor.isPolling());
    EXPECT_EQ(clock->sleepingCount(), 1u);
}

// Only the latest stream receives new states; the earlier one keeps its first value and is not
// finished.
TEST_F(PermissionMonitorTest, AnEarlierStreamReceivesNothingOnceReplaced) {
    auto first = monitor.states();
    auto second = monitor.states();
    monitor.requestAccess();
    EXPECT_EQ(first.takeBuffered(), QList<State>{State::notGranted});
    EXPECT_FALSE(first.isFinished());
    EXPECT_EQ(second.takeBuffered(), (QList<State>{State::notGranted, State::awaitingUserAction}));
}

// The monitor is destroyed inside the block while its poll sleeps. Waking the clock and pumping
// events lets the cancelled poll end without probing, even though trust now holds.
TEST(PermissionMonitor, APollWakingAfterTheMonitorIsGoneDoesNothing) {
    auto probe = std::make_shared<FakeAccessibilityTrustProbe>();
    auto clock = std::make_shared<ManualContinuousClock>();
    {
        AccessibilityPermissionMonitor monitor(probe, clock);
        auto states = monitor.states();
    }
    const int checks = probe->checkCount;
    probe->trusted = true;
    clock->wakeAll();
    pumpEvents(); // the cancelled poll ends
    EXPECT_EQ(probe->checkCount, checks);
    EXPECT_EQ(clock->sleepingCount(), 0u);
}

TEST(AccessibilitySettings, LinkIsBuiltFromItsText) {
    ASSERT_TRUE(accessibilitySettingsURL().has_value());
    EXPECT_EQ(accessibilitySettingsURL()->toString(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}
