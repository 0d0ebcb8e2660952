/*
 * Exercises the ordered quit: a shutdown flush raced against a three-second deadline on a fake
 * clock, the single persistence line that race produces, and the quit paths that lead to it (a
 * direct request, a desktop Quit event caught by the event filter, a session ending). One fixture
 * drives flushes by hand. The others build a full environment whose capture writes to a real store
 * or to a refusing one. Segments are recorded by switching the frontmost application, and status
 * text, quit warnings and at-risk logging are checked against them. Each test expects the
 * termination callback to run once, however many quits arrive.
 */
#include "app/AppEnvironment.h"
#include "app/AppTermination.h"
#include "app/BoundedShutdown.h"
#include "capture/CaptureCoordinator.h"
#include "domain/Loggers.h"
#include "store/StoreContainer.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FakeSegmentRepository.h"
#include "support/TestCalendars.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace marrowby {
namespace {

using namespace test;

// Expected persistence lines for the two ends of the race: a flush that persisted everything, and
// a deadline that won, in which case the flush's own outcome is not logged.
const QString kPersisted = QStringLiteral("Shutdown flush persisted every observed segment");
const QString kExpired = QStringLiteral("Termination deadline expired before the shutdown flush "
                                        "finished; any evidence still in memory is lost");

class TerminationFixture : public ::testing::Test {
protected:
    // The fake clock drives both the flush's sleep and the deadline, so which finishes first
    // depends only on how far the test advances it, never on real time.
    std::shared_ptr<FakeCaptureClock> clock =
        std::make_shared<FakeCaptureClock>(instantAt("2026-05-04T09:00:00", "Europe/Berlin"));
    LogCapture logs;

    // Reads only the persistence category, so app-level lines do not disturb the one-line checks.
    QStringList persistenceLines() const {
        return logs.messages("dev.tamberwick.marrowby.persistence");
    }

    // Runs a flush that answers `outcome` after `seconds` on the fake clock; returns whether
    // the deadline decided and when the caller was let go.
    std::pair<bool, double> race(double seconds, CaptureShutdownOutcome outcome) {
        // Stays empty if run never resumed; the has_value check below then reports a failure
        // instead of the test hanging.
        std::optional<bool> expired;
        double decidedAfter = -1;
        const double start = clock->continuousSeconds();
        // The flush finishes only once the fake clock passes `seconds`, then answers with the
        // given outcome.
        auto flush = [this, seconds, outcome]() -> QCoro::Task<CaptureShutdownOutcome> {
            co_await clock->sleep(seconds);
            co_return outcome;
        };
        auto run = [&]() -> QCoro::Task<> {
            // Yields true when the 3-second deadline decided; decidedAfter then measures fake
            // seconds from the start, e.g. 3.0 for a 5-second flush, 0.5 for a half-second one.
            expired = co_await AppTermination::flushAndLog(3.0, clock, flush);
            decidedAfter = clock->continuousSeconds() - start;
        };
        auto task = run();
        // Half-second steps while anything sleeps on the clock, at most 20 (10 fake seconds);
        // stepping continues past the deadline, so a flush that outlasts it still reaches its late
        // result, which must then stay unlogged.
        for (int step = 0; step < 20 && clock->sleepingCount() > 0; ++step)
            clock->advance(0.5);
        // Lets queued continuations run before the result is read.
        pumpEvents();
        EXPECT_TRUE(expired.has_value());
        return {expired.value_or(false), decidedAfter};
    }
};

TEST_F(TerminationFixture, EachFlushOutcomeLogsItsOneLine) {
    // A half-second flush ends on the first step, well before the deadline: not expired, released
    // after 0.5 seconds.
    EXPECT_EQ(race(0.5, CaptureShutdownOutcome::persisted()),
              (std::pair<bool, double>{false, 0.5}));
    EXPECT_EQ(persistenceLines(), QStringList{kPersisted});

    // Cleared so each outcome is checked for exactly its own line.
    logs.clear();
    race(1, CaptureShutdownOutcome::incomplete(2));
    EXPECT_EQ(
        persistenceLines(),
        QStringList{"Shutdown flush left 2 segment(s) unsaved; the store did not accept them"});

    logs.clear();
    // A capture that was not running has nothing to report, so no persistence line is written.
    race(0, CaptureShutdownOutcome::notRunning());
    EXPECT_TRUE(persistenceLines().isEmpty());
}

TEST_F(TerminationFixture, AFlushOutlastingTheDeadlineIsCutOffAtThreeSeconds) {
    // The deadline at 3.0 beats the 5-second flush; the caller is released at the deadline, not
    // when the flush ends at 5.0.
    const auto [expired, after] = race(5, CaptureShutdownOutcome::persisted());
    EXPECT_TRUE(expired);
    EXPECT_DOUBLE_EQ(after, 3.0);
    EXPECT_EQ(persistenceLines(), QStringList{kExpired}); // the late result is never logged
}

TEST_F(TerminationFixture, AFlushEndingAsTheDeadlinePassesLogsExactlyOnce) {
    // Flush and deadline both complete on the same 0.5 step that reaches 3.0; whichever is taken,
    // only one line may appear.
    race(3, CaptureShutdownOutcome::persisted());
    EXPECT_EQ(persistenceLines().size(), 1);
}

TEST(FirstOutcome, AnOfferBeforeTheWaiterIsHandedOverAtOnce) {
    // Only the first offer counts: the later expiry is dropped, and a waiter arriving after the
    // offer gets it without suspending, which isReady shows.
    FirstOutcome<int> cell;
    cell.offer(BoundedOutcome<int>{7});
    cell.offer(BoundedOutcome<int>::deadlineExpired());
    auto wait = [&]() -> QCoro::Task<BoundedOutcome<int>> { co_return co_await cell.wait(); };
    auto task = wait();
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(awaitTask(std::move(task)).completed, std::optional<int>(7));
}

TEST_F(TerminationFixture, QuittingWithoutAnEnvironmentEndsAtOnceSilently) {
    // Without a current environment there is nothing to flush, so the callback runs inside
    // requestTermination itself and nothing is logged.
    ASSERT_EQ(AppEnvironment::current(), nullptr);
    int terminated = 0;
    AppTermination termination(clock, [&] { ++terminated; });
    termination.requestTermination();
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(logs.messages().isEmpty());
}

TEST_F(TerminationFixture, QuittingFlushesTheRunningCaptureOnce) {
    FakeEnvironmentServices fakes(clock);
    AppEnvironment environment({true, true, QLocale()}, fakes.services());
    pumpEvents();
    fakes.frontmost->activate(
        {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")}, 100);
    // Sixty fake seconds in the editor give capture a segment for the flush to save.
    clock->advance(60);

    int terminated = 0;
    AppTermination termination(clock, [&] { ++terminated; });
    termination.requestTermination();
    termination.requestTermination(); // a second quit while flushing is ignored
    // The store saves on its own thread in real time; the fake deadline never passes here.
    QSignalSpy finished(&termination, &AppTermination::terminationFinished);
    // Up to ten real seconds, because the save completes on the store's own thread.
    EXPECT_TRUE(finished.wait(10000));
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(termination.deadlineExpired());
    EXPECT_EQ(persistenceLines(), QStringList{kPersisted});
    // Reads back from the real store over the last hour up to a minute ahead, which covers the
    // 60-second editor segment.
    const auto saved = awaitTask(environment.store().repository()->segments(
        DateInterval{clock->now() - 3600, clock->now() + 60}));
    EXPECT_FALSE(saved.isEmpty());
}

TEST_F(TerminationFixture, AQuitRightAfterLaunchLetsTheProcessGoOnlyOnceTheBillingSeedEnds) {
    // The billing currency's seed is the store's first write and nothing else awaits it: a quit
    // that comes before its answer must not end the process under it. No capture here, so
    // nothing else holds the quit back.
    FakeEnvironmentServices fakes(clock);
    AppEnvironment environment({false, true, QLocale(QLocale::English, QLocale::UnitedStates)},
                               fakes.services());
    // The seed must still be running when the quit arrives, or the test would show nothing.
    ASSERT_TRUE(environment.store().isBillingInitializing());

    std::optional<bool> seedStillRunningAtExit;
    // Samples the seed's state at the moment the process would end; false means termination waited
    // for the seed.
    AppTermination termination(
        clock, [&] { seedStillRunningAtExit = environment.store().isBillingInitializing(); });
    QSignalSpy finished(&termination, &AppTermination::terminationFinished);
    termination.requestTermination();
    // The spy already records an emission made synchronously inside requestTermination, and
    // waiting then would time out, so a recorded emission also counts.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    EXPECT_EQ(seedStillRunningAtExit, false);
    EXPECT_FALSE(termination.deadlineExpired());
}

// Capture over a store that refuses with a full disk until it is told to accept again.
class HeldRecordingFixture : public TerminationFixture {
protected:
    FakeEnvironmentServices fakes{clock};
    // Fails every save with SQLITE_FULL, which capture reports as a full disk; tests clear
    // failAlways to let saves through.
    std::shared_ptr<FakeSegmentRepository> store = [] {
        auto store = std::make_shared<FakeSegmentRepository>();
        store->failAlways = true;
        store->databaseCode = SQLITE_FULL;
        return store;
    }();
    std::unique_ptr<AppEnvironment> environment;
    const ApplicationIdentity editor{QStringLiteral("org.gnome.TextEditor"),
                                     QStringLiteral("Text Editor")};
    const ApplicationIdentity terminal{QStringLiteral("org.gnome.Terminal"),
                                       QStringLiteral("Terminal")};

    void SetUp() override {
        // The editor (pid 100) is frontmost before the environment starts, so capture begins in
        // it.
        fakes.frontmost->current = FrontmostApplicationSnapshot{editor, 100, {}};
        AppEnvironment::Services services = fakes.services();
        // Capture writes into the refusing repository instead of the store-backed one it is
        // offered.
        services.captureRepository = [this](std::shared_ptr<ActivitySegmentRepository>) {
            return store;
        };
        environment = std::make_unique<AppEnvironment>(
            AppEnvironment::Configuration{true, true, QLocale()}, services);
        pumpEvents();
        // The billing seed answers from the store's thread in real time, while a quit's deadline
        // runs on the fake clock: had the seed not answered by then, a quit would race it.
        awaitTask(environment->store().finishOwnWrites());
    }
    void TearDown() override {
        // Lets saves through again before the coordinator shuts down, so its final flush runs
        // against an accepting store.
        store->failAlways = false;
        if (environment && environment->capture().coordinator())
            awaitTask(environment->capture().coordinator()->shutdown());
    }
    // Advances `after` fake seconds, switches the frontmost application, then waits for the
    // coordinator to settle, which closes the previous segment and attempts its save.
    void switchTo(const ApplicationIdentity& application, std::int32_t pid, double after) {
        clock->advance(after);
        fakes.frontmost->activate(application, pid);
        pumpEvents();
        awaitTask(environment->capture().coordinator()->coordinationPoint());
        pumpEvents();
    }
};

TEST_F(HeldRecordingFixture, FailingSavesShowAsHeldAndAQuitWarnsUntilASaveSucceeds) {
    EXPECT_EQ(environment->capture().menuBarStatusText(), "Capturing");
    EXPECT_FALSE(environment->capture().quitWarning());
    // Closing the 60-second editor segment fails to save, so the status turns to held.
    switchTo(terminal, 200, 60);
    EXPECT_EQ(environment->capture().menuBarStatusText(),
              "Recording held: store cannot be written (disk full)");
    switchTo(editor, 100, 19);
    clock->advance(10);
    // Held so far: editor 60s, terminal 19s, plus 10s still open in the editor: 3 segments, 89
    // seconds, shown as 1m 29s.
    const UnsavedCapture unsaved = environment->capture().unsavedCapture();
    EXPECT_EQ(unsaved.segmentCount, 3);
    EXPECT_DOUBLE_EQ(unsaved.seconds, 89);
    const std::optional<QuitWarning> warning = environment->capture().quitWarning();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text,
              "Quitting now loses 3 segments, 1m 29s of activity that could not be saved.");

    // Once the store accepts, the next switch saves all three held segments and the warning
    // clears.
    store->failAlways = false;
    switchTo(terminal, 200, 0);
    EXPECT_EQ(environment->capture().menuBarStatusText(), "Capturing");
    EXPECT_FALSE(environment->capture().quitWarning());
    EXPECT_EQ(store->saved.size(), 3);
}

TEST_F(HeldRecordingFixture, AQuitNobodyConfirmsLogsWhatIsAtRiskBeforeTheFlush) {
    // Leaves 60s of editor held and 19s of terminal open: 2 segments, 79 seconds, logged as 1m
    // 19s.
    switchTo(terminal, 200, 60);
    clock->advance(19);
    int terminated = 0;
    AppTermination termination(clock, [&] { ++terminated; });
    termination.requestTermination();
    // Quarter-second steps, at most 20 (5 fake seconds), enough for the 3-second deadline to end
    // termination if the refused flush does not.
    for (int step = 0; step < 20 && terminated == 0; ++step) {
        clock->advance(0.25);
        pumpEvents();
    }
    EXPECT_EQ(terminated, 1);
    const QStringList lines = persistenceLines();
    const QString risk = QStringLiteral("Quitting while the store cannot be written (the disk is "
                                        "full): 2 segments, 1m 19s of activity may be lost");
    ASSERT_TRUE(lines.contains(risk)) << lines.join('\n').toStdString();
    // The at-risk line comes before the flush starts, so it precedes the flush's own unsaved line.
    EXPECT_LT(lines.indexOf(risk),
              lines.indexOf("Shutdown flush left 2 segment(s) unsaved; the store did not accept "
                            "them"));
}

TEST_F(TerminationFixture, AQuitFromOutsideRunsTheOrderedTerminationAndOnlyItsOwnQuitPasses) {
    FakeEnvironmentServices fakes(clock);
    AppEnvironment environment({true, true, QLocale()}, fakes.services());
    pumpEvents();
    QObject application;
    int terminated = 0;
    // The callback runs inside the ordered termination; a Quit sent from there must pass the
    // filter unswallowed.
    AppTermination termination(clock, [&] {
        ++terminated;
        QEvent quit(QEvent::Quit);
        // The ordered termination's own quit is let through.
        EXPECT_FALSE(termination.eventFilter(&application, &quit));
    });
    // Installed on a plain QObject, so Quit events sent to it reach termination's filter first.
    application.installEventFilter(&termination);
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(&application, &quit); // the session manager says the session ends
    // The first outside Quit starts termination instead of quitting directly.
    EXPECT_TRUE(termination.isTerminating());
    QCoreApplication::sendEvent(&application, &quit); // again, while the flush runs: held off
    termination.sessionEnding();                      // and the same asked another way
    QSignalSpy finished(&termination, &AppTermination::terminationFinished);
    EXPECT_TRUE(finished.wait(10000));
    EXPECT_EQ(terminated, 1);
    // The desktop's quit is logged under the app category, not the persistence one.
    EXPECT_TRUE(logs.messages("dev.tamberwick.marrowby.app")
                    .contains("Quit requested by the desktop; saving what capture holds first"));
    // Events other than Quit always pass the filter.
    QEvent other(QEvent::Timer);
    EXPECT_FALSE(termination.eventFilter(&application, &other));
}

TEST_F(TerminationFixture, TheSessionEndingQuitsInOrder) {
    int terminated = 0;
    AppTermination termination(clock, [&] { ++terminated; });
    // With no environment, sessionEnding terminates at once; a later call does nothing more.
    termination.sessionEnding();
    EXPECT_EQ(terminated, 1); // no environment: at once
    termination.sessionEnding();
    EXPECT_EQ(terminated, 1);
}

TEST(AppTermination, OnlyAHostedRunQuitsWithItsLastWindow) {
    // Unset first so the check starts from a run without the variable.
    qunsetenv("XCTestConfigurationFilePath");
    EXPECT_FALSE(AppTermination::quitsAfterLastWindowClosed());
    // An empty value still counts: the variable's presence alone marks a hosted run.
    qputenv("XCTestConfigurationFilePath", "");
    EXPECT_TRUE(AppTermination::quitsAfterLastWindowClosed());
    // Removed again so later tests in this process do not see it.
    qunsetenv("XCTestConfigurationFilePath");
}

} // namespace
} // namespace marrowby
