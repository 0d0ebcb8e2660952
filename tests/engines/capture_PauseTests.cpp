/*
 * Exercises pausing and resuming capture through the shared harness: timed and indefinite pauses
 * requested at runtime, pauses restored from the pause store at start, shutdown during a pause,
 * and resuming while the machine sleeps. The fixture starts the wall clock at 09:30 with the
 * editor in front. pause() sends the request stamped with the clock's current time and drains
 * queued work, so its effects are visible at once. Tests check the published runtime state, what
 * the pause store holds, and which work and capturePaused gap segments reach the repository.
 */
#include "support/CaptureHarness.h"

using namespace marrowby;
using marrowby::test::CaptureHarness;

namespace {

class CapturePauseTest : public CaptureHarness {
protected:
    void SetUp() override {
        clock->setWall(at("2026-05-04T09:30:00"));
        frontmost->current = FrontmostApplicationSnapshot{editor, kEditorPid, {}};
    }
    // A zero duration with no deadline is how these tests ask for an indefinite pause.
    void pause(std::optional<Instant> until, double duration) {
        coordinator->requestPause(until, duration, clock->now());
        drain();
    }
};

} // namespace

// The work segment closes at 10:00 and a capturePaused gap covers the pause. At the 10:30 deadline
// the pause ends by itself, clears the store and observes the editor afresh.
TEST_F(CapturePauseTest, TimedPauseFromTenToHalfPastLeavesAPauseGapAndEndsByItself) {
    start();
    advanceTo("2026-05-04T10:00:00");
    pause(at("2026-05-04T10:30:00"), 1800);
    EXPECT_EQ(coordinator->currentStatus().runtime,
              CaptureRuntimeState::paused(at("2026-05-04T10:30:00")));
    EXPECT_EQ(pauseStore->load(), CapturePause::until(at("2026-05-04T10:30:00"), 1800));

    advance(600);
    bringToFront(terminal, kTerminalPid); // dropped while paused
    // Sets what the frontmost source reports when the pause ends, so the new open segment is the
    // editor's.
    frontmost->current = FrontmostApplicationSnapshot{editor, kEditorPid, {}};
    advanceTo("2026-05-04T10:30:00");

    EXPECT_EQ(coordinator->currentStatus().runtime, CaptureRuntimeState::active());
    EXPECT_EQ(pauseStore->load(), std::nullopt);
    ASSERT_EQ(repository->saved.size(), 2);
    EXPECT_EQ(repository->saved[0].kind, ActivityKind::work);
    EXPECT_EQ(repository->saved[0].end, at("2026-05-04T10:00:00"));
    EXPECT_EQ(repository->saved[1].gapReason, GapReason::capturePaused);
    EXPECT_EQ(repository->saved[1].start, at("2026-05-04T10:00:00"));
    EXPECT_EQ(repository->saved[1].end, at("2026-05-04T10:30:00"));
    EXPECT_EQ(coordinator->builder().open()->application, editor);
    EXPECT_EQ(coordinator->builder().open()->start, at("2026-05-04T10:30:00"));
}

// An indefinite pause followed by a timed one keeps the indefinite pause. A second resume finds
// capture already active and publishes nothing.
TEST_F(CapturePauseTest, PausingTwiceKeepsTheFirstPauseAndResumingWhileActivePublishesNothing) {
    start();
    pause(std::nullopt, 0);
    pause(at("2026-05-04T11:00:00"), 1800);
    EXPECT_EQ(coordinator->currentStatus().runtime, CaptureRuntimeState::paused(std::nullopt));
    EXPECT_EQ(pauseStore->load(), CapturePause::indefinite());

    coordinator->requestResume(clock->now());
    drain();
    const qsizetype published = statuses.size();
    coordinator->requestResume(clock->now());
    drain();
    EXPECT_EQ(statuses.size(), published);
}

TEST_F(CapturePauseTest, APauseWhoseDeadlineHasPassedEndsAtOnce) {
    start();
    // The deadline is a minute in the past, and advance(0) lets the expiry run without moving
    // time.
    pause(clock->now() - 60, 60);
    advance(0);
    EXPECT_EQ(coordinator->currentStatus().runtime, CaptureRuntimeState::active());
}

// A restored indefinite pause never queries the frontmost source, and over an hour nothing is
// opened or saved.
TEST_F(CapturePauseTest, AStoredIndefinitePauseStartsPausedWithoutObserving) {
    pauseStore->save(CapturePause::indefinite());
    start();
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.first().runtime, CaptureRuntimeState::paused(std::nullopt));
    EXPECT_EQ(frontmost->currentQueries, 0);
    advance(3600);
    EXPECT_FALSE(coordinator->builder().open());
    EXPECT_TRUE(repository->attempts.isEmpty());
}

TEST_F(CapturePauseTest, AStoredTimedPauseIsRestoredOrClearedByItsDeadline) {
    pauseStore->save(CapturePause::until(at("2026-05-04T09:00:00"), 900)); // already over
    start();
    EXPECT_EQ(coordinator->currentStatus().runtime, CaptureRuntimeState::active());
    EXPECT_EQ(pauseStore->load(), std::nullopt);
    // The first coordinator is stopped and released before a pause that is still in the future is
    // stored.
    shutdown();

    coordinator.reset();
    // The deadline is 15 minutes after the 09:30 start. Capture starts paused and resumes at 09:45
    // with a segment that starts then.
    pauseStore->save(CapturePause::until(at("2026-05-04T09:45:00"), 900));
    start();
    EXPECT_EQ(coordinator->currentStatus().runtime,
              CaptureRuntimeState::paused(at("2026-05-04T09:45:00")));
    advanceTo("2026-05-04T09:45:00");
    EXPECT_EQ(coordinator->currentStatus().runtime, CaptureRuntimeState::active());
    EXPECT_EQ(coordinator->builder().open()->start, at("2026-05-04T09:45:00"));
}

// Pause at 09:31 and stop at 09:33. The stored indefinite pause survives shutdown, and the
// capturePaused gap is closed at the stop.
TEST_F(CapturePauseTest, ShutdownDuringAPauseKeepsTheStoredPauseAndEndsTheGapAtTheStop) {
    start();
    advance(60);
    pause(std::nullopt, 0);
    advance(120);
    shutdown();
    EXPECT_EQ(pauseStore->load(), CapturePause::indefinite());
    ASSERT_EQ(repository->saved.size(), 2);
    EXPECT_EQ(repository->saved[1].gapReason, GapReason::capturePaused);
    EXPECT_EQ(repository->saved[1].end, at("2026-05-04T09:33:00"));
}

// A sleep boundary that arrives during the pause is remembered. Resuming at 09:31 opens a
// systemSleep gap rather than work, after saving the pause gap.
TEST_F(CapturePauseTest, ResumingWhileAsleepOpensASleepGapInsteadOfWork) {
    start();
    pause(std::nullopt, 0);
    sendBoundary(SystemBoundary::activitySuspended(GapReason::systemSleep, clock->now()));
    EXPECT_TRUE(coordinator->machineSuspensions().sleep.has_value());
    advance(60);
    coordinator->requestResume(clock->now());
    drain();
    EXPECT_EQ(coordinator->currentStatus().runtime, CaptureRuntimeState::active());
    ASSERT_TRUE(coordinator->builder().open());
    EXPECT_EQ(coordinator->builder().open()->gapReason, GapReason::systemSleep);
    EXPECT_EQ(coordinator->builder().open()->start, at("2026-05-04T09:31:00"));
    EXPECT_EQ(repository->saved.last().gapReason, GapReason::capturePaused);
}
