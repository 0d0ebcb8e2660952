#include "support/AwaitTask.h"

#include "domain/Loggers.h"
#include "store/StoreWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <semaphore>

using namespace marrowby;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<SQLite::Database> memoryConnection() {
    return std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE);
}

QCoro::Task<int> answer(StoreWorker& worker, std::binary_semaphore& gate) {
    auto job = [&gate](SQLite::Database&) {
        gate.acquire();
        return 42;
    };
    co_return co_await worker.run(std::move(job));
}

} // namespace

// A store that never answers must not hold up the worker's owner (or a process at exit): the
// worker gives up after its deadline, says so, and the stuck job still ends cleanly later.
TEST(StoreWorkerTests, ShutdownGivesUpOnAStuckJobAfterItsDeadlineAndLogsIt) {
    LogCapture log;
    std::binary_semaphore gate(0);
    auto worker =
        std::make_unique<StoreWorker>(memoryConnection(), QStringLiteral("Stuck store"), 200ms);
    std::optional<int> result;
    // Named, so its captures outlive the suspended coroutine.
    auto await = [&]() -> QCoro::Task<> { result = co_await answer(*worker, gate); };
    auto awaiting = await();

    QElapsedTimer elapsed;
    elapsed.start();
    worker.reset();
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_GE(elapsed.elapsed(), 150);
    const QStringList warnings = log.messages("dev.tamberwick.marrowby.persistence");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("\"Stuck store\"")))
        << warnings.first().toStdString();

    // The job left behind still runs on its own connection and resumes its caller.
    gate.release();
    QElapsedTimer resumed;
    resumed.start();
    while (!result && resumed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(result, 42);
}

TEST(StoreWorkerTests, ShutdownFinishesTheJobsAlreadyStartedWhenTheyEndInTime) {
    LogCapture log;
    std::binary_semaphore gate(1);
    auto worker = std::make_unique<StoreWorker>(memoryConnection(), QStringLiteral("Quick store"));
    std::optional<int> result;
    auto await = [&]() -> QCoro::Task<> { result = co_await answer(*worker, gate); };
    auto awaiting = await();
    worker.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(log.messages("dev.tamberwick.marrowby.persistence").isEmpty());
}
