#include "app/AppEnvironment.h"
#include "app/AppTermination.h"
#include "app/BoundedShutdown.h"
#include "capture/CaptureCoordinator.h"
#include "domain/Loggers.h"
#include "store/StoreContainer.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/TestCalendars.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace test;

const QString kPersisted = QStringLiteral("Shutdown flush persisted every observed segment");
const QString kExpired = QStringLiteral("Termination deadline expired before the shutdown flush "
                                        "finished; any evidence still in memory is lost");

class TerminationFixture : public ::testing::Test {
protected:
    std::shared_ptr<FakeCaptureClock> clock =
        std::make_shared<FakeCaptureClock>(instantAt("2026-05-04T09:00:00", "Europe/Berlin"));
    LogCapture logs;

    QStringList persistenceLines() const {
        return logs.messages("dev.tamberwick.marrowby.persistence");
    }

    // Runs a flush that answers `outcome` after `seconds` on the fake clock; returns whether
    // the deadline decided and when the caller was let go.
    std::pair<bool, double> race(double seconds, CaptureShutdownOutcome outcome) {
        std::optional<bool> expired;
        double decidedAfter = -1;
        const double start = clock->continuousSeconds();
        auto flush = [this, seconds, outcome]() -> QCoro::Task<CaptureShutdownOutcome> {
            co_await clock->sleep(seconds);
            co_return outcome;
        };
        auto run = [&]() -> QCoro::Task<> {
            expired = co_await AppTermination::flushAndLog(3.0, clock, flush);
            decidedAfter = clock->continuousSeconds() - start;
        };
        auto task = run();
        for (int step = 0; step < 20 && clock->sleepingCount() > 0; ++step)
            clock->advance(0.5);
        pumpEvents();
        EXPECT_TRUE(expired.has_value());
        return {expired.value_or(false), decidedAfter};
    }
};

TEST_F(TerminationFixture, EachFlushOutcomeLogsItsOneLine) {
    EXPECT_EQ(race(0.5, CaptureShutdownOutcome::persisted()),
              (std::pair<bool, double>{false, 0.5}));
    EXPECT_EQ(persistenceLines(), QStringList{kPersisted});

    logs.clear();
    race(1, CaptureShutdownOutcome::incomplete(2));
    EXPECT_EQ(
        persistenceLines(),
        QStringList{"Shutdown flush left 2 segment(s) unsaved; the store did not accept them"});

    logs.clear();
    race(0, CaptureShutdownOutcome::notRunning());
    EXPECT_TRUE(persistenceLines().isEmpty());
}

TEST_F(TerminationFixture, AFlushOutlastingTheDeadlineIsCutOffAtThreeSeconds) {
    const auto [expired, after] = race(5, CaptureShutdownOutcome::persisted());
    EXPECT_TRUE(expired);
    EXPECT_DOUBLE_EQ(after, 3.0);
    EXPECT_EQ(persistenceLines(), QStringList{kExpired}); // the late result is never logged
}

TEST_F(TerminationFixture, AFlushEndingAsTheDeadlinePassesLogsExactlyOnce) {
    race(3, CaptureShutdownOutcome::persisted());
    EXPECT_EQ(persistenceLines().size(), 1);
}

TEST(FirstOutcome, AnOfferBeforeTheWaiterIsHandedOverAtOnce) {
    FirstOutcome<int> cell;
    cell.offer(BoundedOutcome<int>{7});
    cell.offer(BoundedOutcome<int>::deadlineExpired());
    auto wait = [&]() -> QCoro::Task<BoundedOutcome<int>> { co_return co_await cell.wait(); };
    auto task = wait();
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(awaitTask(std::move(task)).completed, std::optional<int>(7));
}

TEST_F(TerminationFixture, QuittingWithoutAnEnvironmentEndsAtOnceSilently) {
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
    clock->advance(60);

    int terminated = 0;
    AppTermination termination(clock, [&] { ++terminated; });
    termination.requestTermination();
    termination.requestTermination(); // a second quit while flushing is ignored
    // The store saves on its own thread in real time; the fake deadline never passes here.
    QSignalSpy finished(&termination, &AppTermination::terminationFinished);
    EXPECT_TRUE(finished.wait(10000));
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(termination.deadlineExpired());
    EXPECT_EQ(persistenceLines(), QStringList{kPersisted});
    const auto saved = awaitTask(
        environment.repository()->segments(DateInterval{clock->now() - 3600, clock->now() + 60}));
    EXPECT_FALSE(saved.isEmpty());
}

TEST(AppTermination, OnlyAHostedRunQuitsWithItsLastWindow) {
    qunsetenv("XCTestConfigurationFilePath");
    EXPECT_FALSE(AppTermination::quitsAfterLastWindowClosed());
    qputenv("XCTestConfigurationFilePath", "");
    EXPECT_TRUE(AppTermination::quitsAfterLastWindowClosed());
    qunsetenv("XCTestConfigurationFilePath");
}

} // namespace
} // namespace marrowby
