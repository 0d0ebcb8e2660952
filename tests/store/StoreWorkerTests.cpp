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

// The jobs of one worker share a statement prepared once; a run that failed leaves it usable for
// the next job, and outside a worker's job every call prepares its own.
TEST(StoreWorkerTests, JobsOfAWorkerReuseOneStatementEvenAfterAFailedRun) {
    auto worker = std::make_unique<StoreWorker>(memoryConnection(), QStringLiteral("Cache store"));
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?)");
    const auto run = [&](int key, const char* text) {
        auto job = [insert, key, text](SQLite::Database& connection) {
            connection.exec("CREATE TABLE IF NOT EXISTS t (a INTEGER PRIMARY KEY, b TEXT)");
            const auto statement = StoreWorker::cachedStatement(connection, insert);
            statement->bind(1, key);
            statement->bind(2, text);
            const auto address = quintptr(statement.get());
            statement->exec();
            statement->reset();
            return address;
        };
        auto running = [&worker](auto job) -> QCoro::Task<quintptr> {
            co_return co_await worker->run(std::move(job));
        };
        return test::awaitTask(running(std::move(job)));
    };
    const quintptr first = run(1, "a");
    EXPECT_EQ(run(2, "b"), first);
    EXPECT_THROW(run(2, "again"), DatabaseError) << "a key taken twice";
    EXPECT_EQ(run(3, "c"), first) << "the statement that failed serves the next job";
    auto stored = [&worker]() -> QCoro::Task<std::string> {
        auto job = [](SQLite::Database& connection) {
            return connection.execAndGet("SELECT group_concat(b, '') FROM t").getString();
        };
        co_return co_await worker->run(std::move(job));
    };
    EXPECT_EQ(test::awaitTask(stored()), "abc");

    const auto outside = memoryConnection();
    EXPECT_NE(StoreWorker::cachedStatement(*outside, QStringLiteral("SELECT 1")),
              StoreWorker::cachedStatement(*outside, QStringLiteral("SELECT 1")));
    worker.reset(); // its statements end before its connection closes
}
