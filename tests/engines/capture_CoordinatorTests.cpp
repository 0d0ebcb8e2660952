/*
 * Drives the capture coordinator through a harness of fakes (frontmost application, focused-window
 * reader, trust, permission monitor, repository, clock and published statuses) and checks what it
 * opens, closes, saves and publishes. The fixture puts the editor in front and gives both
 * processes a scripted window title, so a plain start opens an editor segment at once. Most tests
 * call start or build, move the fake clock with advance, switch applications with bringToFront,
 * and then read the repository's attempts and saved segments, the statuses and the log lines. The
 * shutdown tests also check that no producer, stream or pending wait keeps the coordinator alive
 * afterwards.
 */
#include "support/CaptureHarness.h"

#include <sqlite3.h>

using namespace marrowby;
using marrowby::test::awaitTask;
using marrowby::test::CaptureHarness;
using marrowby::test::FakeBrowserDomainReader;
using marrowby::test::pumpEvents;

namespace {

class CaptureCoordinatorTest : public CaptureHarness {
protected:
    void SetUp() override {
        // Window readings are keyed by process id. The editor's title has a double space, and the
        // first test expects it collapsed to one in the saved context.
        windows->byProcess.insert(kEditorPid, FocusedWindowReading::window(
                                                  QStringLiteral("Report  draft"), std::nullopt));
        windows->byProcess.insert(
            kTerminalPid, FocusedWindowReading::window(QStringLiteral("~/src"), std::nullopt));
        // The editor is frontmost before start, so starting opens an editor segment without any
        // activation.
        frontmost->current = FrontmostApplicationSnapshot{editor, kEditorPid, {}};
    }
};

} // namespace

TEST_F(CaptureCoordinatorTest, ActivationClosesTheOpenSegmentAndSavesIt) {
    start();
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.first(),
              (CaptureStatus{CaptureRuntimeState::active(), CapturePermissionState::granted}));

    // Ten minutes later the terminal comes forward. The editor segment, 09:00 to 09:10, is closed
    // and saved in one attempt, nothing stays pending, and the open segment now belongs to the
    // terminal.
    advance(600);
    bringToFront(terminal, kTerminalPid);

    ASSERT_EQ(repository->saved.size(), 1);
    const ActivitySegment& segment = repository->saved.first();
    EXPECT_EQ(segment.start, at("2026-05-04T09:00:00"));
    EXPECT_EQ(segment.end, at("2026-05-04T09:10:00"));
    EXPECT_EQ(segment.application, editor);
    EXPECT_EQ(segment.context, FocusedContext::windowTitle(QStringLiteral("Report draft")));
    EXPECT_EQ(segment.evidence, ContextEvidence::applicationAndWindow);
    EXPECT_TRUE(coordinator->pendingSegments().isEmpty());
    EXPECT_EQ(coordinator->builder().open()->application, terminal);
    // The logged duration is the closed segment's 600 seconds, and its evidence matches the saved
    // segment.
    EXPECT_TRUE(captureLines().contains(QStringLiteral(
        "Closed 1 segment(s); kind work, evidence applicationAndWindow, duration 600.000000s")));
}

TEST_F(CaptureCoordinatorTest, WithoutTrustOrTitleRecordingNoWindowIsRead) {
    // Each pass rebuilds with exactly one of the two missing: first untrusted with titles kept,
    // then trusted with titles dropped. An empty timeouts list means no window read was tried at
    // all.
    for (const bool trusted : {false, true}) {
        // The previous coordinator is torn down and released before rebuilding, so each pass
        // starts from nothing.
        CaptureCoordinatorTest::TearDown();
        coordinator.reset();
        // Cleared on every pass so that reads from an earlier pass are not counted.
        windows->timeouts.clear();
        trust->trusted = trusted;
        build(/*retainsTitleContext=*/trusted ? false : true);
        start();
        EXPECT_TRUE(windows->timeouts.isEmpty()) << trusted;
        EXPECT_EQ(coordinator->builder().open()->evidence, ContextEvidence::applicationOnly);
        EXPECT_TRUE(coordinator->builder().open()->context.isNone());
    }
}

TEST_F(CaptureCoordinatorTest, WindowReadsRetryOnceAndPreferTheDocument) {
    struct Case {
        const char* name;
        QList<FocusedWindowReading> answers;
        FocusedContext expected;
        int reads;
    };
    // reads is the number of window-read calls, taken from the time-outs the reader received. A
    // read that cannot complete is retried once with a longer time-out, 2 s then 4 s, and two
    // failures give no context. A document address beats the title: the file URL is
    // percent-decoded and cut to its file name, so Q3%20plan.odt becomes Q3 plan.odt. A blank
    // document falls back to the title.
    const Case cases[] = {
        {"retry answers",
         {FocusedWindowReading::cannotComplete(),
          FocusedWindowReading::window(QStringLiteral("Plan"), std::nullopt)},
         FocusedContext::windowTitle(QStringLiteral("Plan")),
         2},
        {"two time-outs",
         {FocusedWindowReading::cannotComplete(), FocusedWindowReading::cannotComplete()},
         FocusedContext::none(),
         2},
        {"document wins",
         {FocusedWindowReading::window(QStringLiteral("Plan"),
                                       QStringLiteral("file:///home/me/Q3%20plan.odt"))},
         FocusedContext::documentTitle(QStringLiteral("Q3 plan.odt")),
         1},
        {"empty document falls back",
         {FocusedWindowReading::window(QStringLiteral("Plan"), QStringLiteral("  "))},
         FocusedContext::windowTitle(QStringLiteral("Plan")),
         1},
    };
    start();
    // Each case brings the other application to the front, so every case makes a new read.
    for (const Case& c : cases) {
        // Scripted answers are handed out in order, one per read.
        windows->scripted = c.answers;
        windows->timeouts.clear();
        advance(60);
        // Switches to whichever application is not open now, so no activation is ever a
        // same-context one that could skip the read.
        bringToFront(coordinator->builder().open()->application == editor ? terminal : editor,
                     coordinator->builder().open()->application == editor ? kTerminalPid
                                                                          : kEditorPid);
        EXPECT_EQ(coordinator->builder().open()->context, c.expected) << c.name;
        EXPECT_EQ(windows->timeouts.size(), c.reads) << c.name;
        if (c.reads == 2) {
            // The retry doubles the first time-out.
            EXPECT_EQ(windows->timeouts, (QList<float>{2.0f, 4.0f})) << c.name;
        }
    }
}

// A reading that reports the accessibility API as disabled leaves the context empty and turns
// permission to revoked, both in the monitor and in the published status.
TEST_F(CaptureCoordinatorTest, ApiDisabledRevokesAccessAndObservesWithoutTitle) {
    start();
    windows->scripted = {FocusedWindowReading::apiDisabled()};
    advance(60);
    bringToFront(terminal, kTerminalPid);
    EXPECT_TRUE(coordinator->builder().open()->context.isNone());
    EXPECT_EQ(monitor->state(), CapturePermissionState::revoked);
    EXPECT_EQ(coordinator->currentStatus().permission, CapturePermissionState::revoked);
}

// Bringing the already-open editor forward with the same title changes nothing that is compared.
// No save is attempted, and the open segment keeps its 09:00 start.
TEST_F(CaptureCoordinatorTest, ReactivatingTheSameContextClosesNothing) {
    start();
    advance(60);
    bringToFront(editor, kEditorPid);
    EXPECT_TRUE(repository->attempts.isEmpty());
    EXPECT_EQ(coordinator->builder().open()->start, at("2026-05-04T09:00:00"));
}

// From 23:30, an hour of editor activity crosses local midnight. It is saved as two half-hour
// pieces that meet at midnight.
TEST_F(CaptureCoordinatorTest, SegmentsAreSplitAtLocalMidnight) {
    clock->setWall(at("2026-05-04T23:30:00"));
    start();
    advance(3600);
    bringToFront(terminal, kTerminalPid);
    ASSERT_EQ(repository->saved.size(), 2);
    EXPECT_EQ(repository->saved[0].end, at("2026-05-05T00:00:00"));
    EXPECT_EQ(repository->saved[1].start, at("2026-05-05T00:00:00"));
    EXPECT_EQ(repository->saved[1].end, at("2026-05-05T00:30:00"));
    EXPECT_TRUE(captureLines().contains(QStringLiteral(
        "Closed 2 segment(s); kind work, evidence applicationAndWindow, duration 1800.000000s")));
}

// With nothing in front, start still opens a segment: a gap marked noObservation. The frontmost
// source is asked again as the clock moves. Once the editor is set, the second 15-second step
// closes the gap at 09:00:30 and opens an editor segment.
TEST_F(CaptureCoordinatorTest, NothingInFrontOpensANoObservationGapRetriedAtEachIdleSample) {
    frontmost->clear();
    start();
    ASSERT_TRUE(coordinator->builder().open());
    EXPECT_EQ(coordinator->builder().open()->gapReason, GapReason::noObservation);
    advance(15); // still nothing in front: the gap goes on
    EXPECT_TRUE(repository->saved.isEmpty());
    frontmost->current = FrontmostApplicationSnapshot{editor, kEditorPid, {}};
    advance(15);
    ASSERT_EQ(repository->saved.size(), 1);
    EXPECT_EQ(repository->saved[0].gapReason, GapReason::noObservation);
    EXPECT_EQ(repository->saved[0].end, at("2026-05-04T09:00:30"));
    EXPECT_EQ(coordinator->builder().open()->application, editor);
}

TEST_F(CaptureCoordinatorTest, StoreRefusalKeepsSegmentsPendingUntilTheNextInput) {
    start();
    // Only the next save fails. The closed segment stays pending and is retried together with the
    // following closed one.
    repository->failuresRemaining = 1;
    advance(60);
    bringToFront(terminal, kTerminalPid);
    EXPECT_TRUE(repository->saved.isEmpty());
    ASSERT_EQ(coordinator->pendingSegments().size(), 1);
    // The deferral is logged once, with the store's error text.
    EXPECT_EQ(persistenceLines(),
              QStringList{
                  QStringLiteral("Deferred 1 segment(s) after a store error: The disk is full.")});

    advance(60);
    bringToFront(editor, kEditorPid);
    ASSERT_EQ(repository->attempts.size(), 2);
    EXPECT_EQ(repository->attempts[1].size(), 2); // the old and the new segment in one batch
    EXPECT_TRUE(coordinator->pendingSegments().isEmpty());
    ASSERT_EQ(repository->saved.size(), 2);
    // Distinct ids and a shared boundary show that the deferred segment was kept as it was,
    // neither merged nor re-cut.
    EXPECT_NE(repository->saved[0].id, repository->saved[1].id);
    EXPECT_EQ(repository->saved[0].end, repository->saved[1].start);
}

TEST_F(CaptureCoordinatorTest, FailingSavesHoldRecordingWithTheirReasonUntilASaveSucceeds) {
    struct Case {
        std::optional<int> databaseCode;
        CaptureSaveFailure failure;
    };
    // Each engine result code maps to a save-failure reason. A full disk gives diskFull, read-only
    // and its moved-database variant give readOnly, and a write I/O error or no code at all gives
    // other.
    const Case cases[] = {
        {SQLITE_FULL, CaptureSaveFailure::diskFull},
        {SQLITE_IOERR_WRITE, CaptureSaveFailure::other},
        {SQLITE_READONLY, CaptureSaveFailure::readOnly},
        {SQLITE_READONLY_DBMOVED, CaptureSaveFailure::readOnly},
        {std::nullopt, CaptureSaveFailure::other}, // no engine code at all
    };
    start();
    // The save failures the published statuses went through, from `from` on.
    auto published = [this](qsizetype from) {
        QList<std::optional<CaptureSaveFailure>> changes;
        for (qsizetype i = from; i < statuses.size(); ++i)
            if (i == 0 || statuses[i].saveFailure != statuses[i - 1].saveFailure)
                changes.append(statuses[i].saveFailure);
        return changes;
    };
    for (const Case& c : cases) {
        // Missing codes are traced as -1.
        SCOPED_TRACE(c.databaseCode.value_or(-1));
        repository->failAlways = true;
        repository->databaseCode = c.databaseCode;
        const qsizetype before = statuses.size();
        advance(60);
        bringToFront(terminal, kTerminalPid);
        advance(30);
        bringToFront(editor, kEditorPid); // fails again: nothing new to say
        EXPECT_EQ(published(before), (QList<std::optional<CaptureSaveFailure>>{c.failure}));
        // A save failure holds recording in memory but leaves the runtime state active.
        EXPECT_EQ(statuses.last().runtime, CaptureRuntimeState::active());
        EXPECT_EQ(coordinator->currentStatus().saveFailure, c.failure);
        // Two closed segments wait, and the open one would join them at a stop.
        advance(15);
        // 3 segments and 105 seconds: the closed 60 s and 30 s plus the open 15 s.
        EXPECT_EQ(coordinator->unsavedActivity(), (CaptureCoordinator::UnsavedActivity{3, 105}));

        // The store accepts again: the next save takes everything and the hold clears.
        repository->failAlways = false;
        bringToFront(terminal, kTerminalPid);
        // The first successful save publishes the failure cleared back to none.
        EXPECT_EQ(published(before),
                  (QList<std::optional<CaptureSaveFailure>>{c.failure, std::nullopt}));
        EXPECT_TRUE(coordinator->pendingSegments().isEmpty());
        EXPECT_EQ(coordinator->unsavedActivity().segmentCount, 1); // only the open one
        advance(5);
        bringToFront(editor, kEditorPid); // the next case starts in the editor again
    }
    EXPECT_TRUE(captureLines().contains(
        QStringLiteral("Recording held in memory: the store cannot be written")));
}

// Shutdown 90 seconds after start closes the open segment at 09:01:30, saves it, leaves nothing
// open and publishes stopped.
TEST_F(CaptureCoordinatorTest, ShutdownClosesTheOpenSegmentAtTheStopAndReportsPersisted) {
    start();
    advance(90);
    EXPECT_EQ(shutdown(), CaptureShutdownOutcome::persisted());
    ASSERT_EQ(repository->saved.size(), 1);
    EXPECT_EQ(repository->saved[0].end, at("2026-05-04T09:01:30"));
    EXPECT_FALSE(coordinator->builder().open());
    EXPECT_EQ(statuses.last().runtime, CaptureRuntimeState::stopped());
    EXPECT_TRUE(captureLines().contains(
        QStringLiteral("Capture stopped; 1 segment(s) awaiting the final flush")));
    // Activations after the stop are not observed; a second shutdown is not running.
    bringToFront(terminal, kTerminalPid);
    EXPECT_EQ(repository->saved.size(), 1);
    // Once stopped, the coordinator reports notRunning rather than flushing again.
    EXPECT_EQ(shutdown(), CaptureShutdownOutcome::notRunning());
}

// A coordinator that was built but never started has nothing to stop.
TEST_F(CaptureCoordinatorTest, ShutdownOfANeverStartedCoordinatorIsNotRunning) {
    build();
    EXPECT_EQ(shutdown(), CaptureShutdownOutcome::notRunning());
}

// With every save failing, shutdown makes one attempt at once and one more after each quarter
// second of clock time, three in all. It then returns incomplete with the number of unsaved
// segments, and each failed attempt logs its own deferral.
TEST_F(CaptureCoordinatorTest, FinalFlushMakesThreeAttemptsAQuarterSecondApart) {
    start();
    advance(60);
    repository->failAlways = true;
    QList<double> attemptTimes;
    // Stamps each attempt with the continuous clock so the spacing between attempts can be
    // measured.
    repository->onAttempt = [&] { attemptTimes.append(clock->continuousSeconds()); };
    auto task = coordinator->shutdown();
    // Lets the first attempt run. The later attempts wait on the fake clock.
    pumpEvents();
    EXPECT_EQ(attemptTimes.size(), 1);
    clock->advance(0.25);
    clock->advance(0.25);
    clock->advance(1.0); // nothing more happens
    ASSERT_EQ(attemptTimes.size(), 3);
    EXPECT_DOUBLE_EQ(attemptTimes[1] - attemptTimes[0], 0.25);
    EXPECT_DOUBLE_EQ(attemptTimes[2] - attemptTimes[1], 0.25);
    EXPECT_EQ(awaitTask(std::move(task)), CaptureShutdownOutcome::incomplete(1));
    EXPECT_EQ(persistenceLines().count(
                  QStringLiteral("Deferred 1 segment(s) after a store error: The disk is full.")),
              3);
    EXPECT_TRUE(persistenceLines().contains(
        QStringLiteral("Shutdown flush gave up after 3 attempt(s) with 1 segment(s) unsaved")));
}

// The first save fails and the retry a quarter second later succeeds, so shutdown reports
// persisted after exactly two attempts.
TEST_F(CaptureCoordinatorTest, FinalFlushStopsAsSoonAsTheStoreAccepts) {
    start();
    advance(60);
    repository->failuresRemaining = 1;
    auto task = coordinator->shutdown();
    pumpEvents();
    clock->advance(0.25);
    EXPECT_EQ(awaitTask(std::move(task)), CaptureShutdownOutcome::persisted());
    EXPECT_EQ(repository->attempts.size(), 2);
    EXPECT_EQ(repository->saved.size(), 1);
}

// A second start does nothing. A permission refresh publishes a status even when the value is
// unchanged, while a time-zone announcement only swaps the builder's calendar for an auto-updating
// one.
TEST_F(CaptureCoordinatorTest, StatusIsPublishedOnStartAndEveryPermissionInput) {
    start();
    start(); // a second start does nothing
    const qsizetype before = statuses.size();
    monitor->refresh(); // yields "granted" again
    drain();
    EXPECT_EQ(statuses.size(), before + 1);
    timeZones->announce(); // replaces the calendar: no status, nothing closed
    drain();
    EXPECT_EQ(statuses.size(), before + 1);
    EXPECT_TRUE(repository->attempts.isEmpty());
    EXPECT_TRUE(coordinator->builder().calendarContext().isAutoUpdating());
}

// Without trust, the first published status already says notGranted.
TEST_F(CaptureCoordinatorTest, UntrustedStartPublishesNotGranted) {
    trust->trusted = false;
    start();
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.first().permission, CapturePermissionState::notGranted);
}

TEST_F(CaptureCoordinatorTest, ShutdownEndsEveryProducerAndPollBeforeItReturns) {
    // Every producer is running: the monitor polls for trust, the pause expiry waits and the
    // browser poll rests (there is nothing to sample while paused).
    trust->trusted = false;
    // A browser reader is supplied so that the browser poll exists and its state can be checked.
    browserReader = std::make_shared<FakeBrowserDomainReader>();
    build(true, true);
    start();
    advance(7);
    coordinator->requestPause(clock->now() + 600, 600, clock->now());
    drain();
    ASSERT_TRUE(monitor->isPolling());
    ASSERT_FALSE(coordinator->isBrowserPollTicking());
    // At least three sleeps are pending before shutdown. Afterwards none remain, and every stream
    // and the monitor's poll are released.
    ASSERT_GE(clock->sleepingCount(), 3u);

    EXPECT_EQ(shutdown().kind, CaptureShutdownOutcome::Kind::persisted);
    EXPECT_EQ(clock->sleepingCount(), 0u);
    EXPECT_FALSE(frontmost->isStreamHeld());
    EXPECT_FALSE(boundaries->isStreamHeld());
    EXPECT_FALSE(timeZones->isStreamHeld());
    EXPECT_FALSE(monitor->isPolling());
    // The weak pointer expiring on reset shows that nothing else still owns the coordinator.
    std::weak_ptr<CaptureCoordinator> weak = coordinator;
    coordinator.reset();
    EXPECT_TRUE(weak.expired());
}

// After shutdown, moving the clock, activating an application and sending a sleep boundary reach
// no save and open no segment.
TEST_F(CaptureCoordinatorTest, AfterShutdownProducersSendNothingAndLetTheCoordinatorGo) {
    start();
    advance(60);
    shutdown();
    const qsizetype attempts = repository->attempts.size();
    advance(60); // the idle poll's wait was in progress
    bringToFront(terminal, kTerminalPid);
    boundaries->send(SystemBoundary::activitySuspended(GapReason::systemSleep, clock->now()));
    pumpEvents();
    EXPECT_EQ(repository->attempts.size(), attempts);
    EXPECT_FALSE(coordinator->builder().open());

    std::weak_ptr<CaptureCoordinator> weak = coordinator;
    coordinator.reset();
    EXPECT_TRUE(weak.expired()); // neither the consumer nor a producer keeps it
    // These run after the coordinator is destroyed, so the producers' late events have no
    // coordinator to reach.
    clock->advance(60);
    frontmost->activate(editor, kEditorPid); // the producers find it gone and end
}
