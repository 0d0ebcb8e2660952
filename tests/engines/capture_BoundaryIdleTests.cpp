/*
 * Tests how the capture coordinator turns system boundaries and idle samples into gap and idle
 * segments, using CaptureHarness with the wall clock at 09:30 and the editor in front. The
 * fixture's helpers send suspend and resume boundaries stamped with the clock's current time.
 * clock->suspend moves time without running polls, so the next advance shows what a sleeping
 * machine leaves behind. savedGaps picks out the saved gap segments with their reasons and bounds,
 * in save order.
 */
#include "support/CaptureHarness.h"

using namespace marrowby;
using marrowby::test::CaptureHarness;

namespace {

class CaptureBoundaryTest : public CaptureHarness {
protected:
    void SetUp() override {
        clock->setWall(at("2026-05-04T09:30:00"));
        frontmost->current = FrontmostApplicationSnapshot{editor, kEditorPid, {}};
    }
    void sleepAt() {
        sendBoundary(SystemBoundary::activitySuspended(GapReason::systemSleep, clock->now()));
    }
    void wake() {
        sendBoundary(SystemBoundary::activityResumed(SystemResumeCause::systemWake, clock->now()));
        advance(0); // polls that came due during the sleep run now
    }
    void resignSession() {
        sendBoundary(SystemBoundary::activitySuspended(GapReason::sessionInactive, clock->now()));
    }
    void returnSession() {
        sendBoundary(
            SystemBoundary::activityResumed(SystemResumeCause::sessionActive, clock->now()));
    }
    // Only gap segments are kept; work and idle segments are skipped, so the comparisons see gaps
    // alone.
    QList<std::pair<std::optional<GapReason>, std::pair<Instant, Instant>>> savedGaps() const {
        QList<std::pair<std::optional<GapReason>, std::pair<Instant, Instant>>> gaps;
        for (const ActivitySegment& segment : repository->saved)
            if (segment.kind == ActivityKind::gap)
                gaps.append({segment.gapReason, {segment.start, segment.end}});
        return gaps;
    }
};

using Gap = std::pair<std::optional<GapReason>, std::pair<Instant, Instant>>;

} // namespace

// A sleep at 10:00 and a 3600 s suspend give one sleep gap from 10:00 to 11:00. The work segment
// before it ends at the sleep, and after the wake the editor is observed again from 11:00, with no
// recovery logged.
TEST_F(CaptureBoundaryTest, SleepAndWakeBecomeASleepGap) {
    start();
    advanceTo("2026-05-04T10:00:00");
    sleepAt();
    clock->suspend(3600);
    wake();
    EXPECT_EQ(savedGaps(), (QList<Gap>{{GapReason::systemSleep,
                                        {at("2026-05-04T10:00:00"), at("2026-05-04T11:00:00")}}}));
    EXPECT_EQ(repository->saved.first().end, at("2026-05-04T10:00:00"));
    EXPECT_EQ(coordinator->builder().open()->application, editor);
    EXPECT_EQ(coordinator->builder().open()->start, at("2026-05-04T11:00:00"));
    EXPECT_TRUE(captureLines().filter(QStringLiteral("Recovered")).isEmpty());
}

// The session resigns at 09:40 (600 s after 09:30) and returns at 09:50, giving a gap with those
// bounds. The terminal activation in between is dropped, yet the segment open after the return is
// the terminal's.
TEST_F(CaptureBoundaryTest, SessionChangesBecomeASessionGapAndActivationsInBetweenAreDropped) {
    start();
    advance(600);
    resignSession();
    advance(300);
    bringToFront(terminal, kTerminalPid); // dropped: the session is inactive
    advance(300);
    returnSession();
    EXPECT_EQ(savedGaps(), (QList<Gap>{{GapReason::sessionInactive,
                                        {at("2026-05-04T09:40:00"), at("2026-05-04T09:50:00")}}}));
    EXPECT_EQ(coordinator->builder().open()->application, terminal);
}

// Trace: sleep at 10:00, resign at 10:01, wake at 10:10, return at 10:15. The sleep gap runs to
// the wake, and the still-inactive session then opens a session gap until the return.
TEST_F(CaptureBoundaryTest, WakeWhileTheSessionIsInactiveSwitchesTheGap) {
    start();
    advanceTo("2026-05-04T10:00:00");
    sleepAt();
    clock->suspend(60);
    resignSession(); // while asleep: the sleep gap stays
    clock->suspend(540);
    wake();
    advance(300);
    returnSession();
    EXPECT_EQ(savedGaps(), (QList<Gap>{{GapReason::systemSleep,
                                        {at("2026-05-04T10:00:00"), at("2026-05-04T10:10:00")}},
                                       {GapReason::sessionInactive,
                                        {at("2026-05-04T10:10:00"), at("2026-05-04T10:15:00")}}}));
}

// The sleep notice is stamped 5 s before the wake already handled, so no sleep is recorded and the
// work segment stays open.
TEST_F(CaptureBoundaryTest, StaleSleepNotificationIsIgnored) {
    start();
    advance(600);
    wake(); // a wake without sleep re-observes and is remembered
    sendBoundary(SystemBoundary::activitySuspended(GapReason::systemSleep, clock->now() - 5));
    EXPECT_FALSE(coordinator->machineSuspensions().sleep);
    EXPECT_EQ(coordinator->builder().open()->kind, ActivityKind::work);
}

// No wake arrives; the first idle sample after the 600 s suspend finds the pending sleep, clears
// it and closes the gap at 10:10.
TEST_F(CaptureBoundaryTest, MissedWakeIsRecoveredByTheNextIdleSample) {
    start();
    advanceTo("2026-05-04T10:00:00");
    sleepAt();
    clock->suspend(600);
    advance(0); // no wake notification: the idle poll notices the sleep
    EXPECT_FALSE(coordinator->machineSuspensions().sleep);
    EXPECT_TRUE(captureLines().contains(QStringLiteral(
        "Recovered a system sleep whose wake notification never arrived; the machine was "
        "asleep for 600s")));
    EXPECT_EQ(savedGaps(), (QList<Gap>{{GapReason::systemSleep,
                                        {at("2026-05-04T10:00:00"), at("2026-05-04T10:10:00")}}}));
}

// Only 120 s pass while the machine stays awake, so nothing needs repairing and the announced
// sleep stays pending.
TEST_F(CaptureBoundaryTest, SleepLongerThanTheMachineWasAwakeForNeedsNoRepair) {
    start();
    advanceTo("2026-05-04T10:00:00");
    sleepAt();
    advance(120); // the sleep was announced but the machine stayed awake
    EXPECT_TRUE(coordinator->machineSuspensions().sleep.has_value());
    EXPECT_TRUE(captureLines().filter(QStringLiteral("Recovered")).isEmpty());
}

// With no sleep notice at all, the 600 s jump between the 10:00 sample and the next is read as a
// sleep. This gives a gap from the last sample to now and a new work segment from 10:10.
TEST_F(CaptureBoundaryTest, UnreportedSleepIsDetectedBetweenTwoIdleSamples) {
    start();
    advanceTo("2026-05-04T10:00:00"); // the last sample before the sleep is at 10:00:00
    clock->suspend(600);
    advance(0);
    EXPECT_TRUE(captureLines().contains(QStringLiteral("Detected unreported sleep of 600s")));
    EXPECT_EQ(savedGaps(), (QList<Gap>{{GapReason::systemSleep,
                                        {at("2026-05-04T10:00:00"), at("2026-05-04T10:10:00")}}}));
    EXPECT_EQ(coordinator->builder().open()->start, at("2026-05-04T10:10:00"));
}

// Two 30 s advances around 30 s of unaccounted time record no gap.
TEST_F(CaptureBoundaryTest, ShortClockDriftIsNoSleep) {
    start();
    advance(30);
    clock->suspend(30); // 30 s unaccounted for: below the threshold
    advance(30);
    EXPECT_TRUE(savedGaps().isEmpty());
}

// Idleness needs 300 s without input: 299 s after the 09:40 input is not enough, but 09:45 is. The
// work segment is then cut back to 09:40, and the idle segment for the same application starts
// there. Later, the sample at 10:00:15 sees input at 10:00:10 and ends the idle segment at the
// sample time, not at the input.
TEST_F(CaptureBoundaryTest, NoInputForFiveMinutesBecomesIdleFromTheLastInput) {
    start();
    advanceTo("2026-05-04T09:40:00");
    idle->leave();
    advanceTo("2026-05-04T09:44:59"); // samples below 300 s change nothing
    EXPECT_FALSE(coordinator->isIdle());
    advanceTo("2026-05-04T09:45:00"); // exactly 300 s
    EXPECT_TRUE(coordinator->isIdle());
    ASSERT_EQ(repository->saved.size(), 1);
    EXPECT_EQ(repository->saved[0].end, at("2026-05-04T09:40:00"));
    EXPECT_EQ(coordinator->builder().open()->kind, ActivityKind::idle);
    EXPECT_EQ(coordinator->builder().open()->start, at("2026-05-04T09:40:00"));
    EXPECT_EQ(coordinator->builder().open()->application, editor);

    advanceTo("2026-05-04T10:00:05");
    idle->userPresent = true; // input again; the next sample ends the idleness
    idle->lastInput = at("2026-05-04T10:00:10");
    advanceTo("2026-05-04T10:00:15");
    EXPECT_FALSE(coordinator->isIdle());
    ASSERT_EQ(repository->saved.size(), 2);
    EXPECT_EQ(repository->saved[1].kind, ActivityKind::idle);
    EXPECT_EQ(repository->saved[1].end, at("2026-05-04T10:00:15"));
    EXPECT_EQ(coordinator->builder().open()->kind, ActivityKind::work);
}

// The last input is 480 s before the first observation at 09:30, so idleness starts at 09:30
// rather than before any recorded evidence, which leaves the work segment from 09:30 to 09:30
// empty.
TEST_F(CaptureBoundaryTest, IdleOnsetIsClampedToRecordedEvidence) {
    idle->leave();
    idle->lastInput = at("2026-05-04T09:22:00"); // 8 minutes before the first observation
    start();
    advance(15);
    EXPECT_TRUE(coordinator->isIdle());
    EXPECT_EQ(coordinator->builder().open()->kind, ActivityKind::idle);
    EXPECT_EQ(coordinator->builder().open()->start, at("2026-05-04T09:30:00"));
    EXPECT_TRUE(captureLines().contains(
        QStringLiteral("Idle onset clamped to recorded evidence: last input was 480s behind it")));
    EXPECT_TRUE(repository->attempts.isEmpty()); // the zero-length work segment is not saved
}

// Paused at 09:30 and asleep for 600 s, the wake at 09:40 is stored as lastResume, but no segment
// is saved and no sleep stays pending.
TEST_F(CaptureBoundaryTest, WhilePausedBoundariesAreRememberedButRecordNothing) {
    start();
    coordinator->requestPause(std::nullopt, 0, clock->now());
    drain();
    const qsizetype saved = repository->saved.size();
    sleepAt();
    clock->suspend(600);
    wake();
    EXPECT_EQ(repository->saved.size(), saved);
    EXPECT_EQ(coordinator->lastResume().systemWake, at("2026-05-04T09:40:00"));
    EXPECT_FALSE(coordinator->machineSuspensions().sleep);
}
