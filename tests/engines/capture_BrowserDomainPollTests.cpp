#include "capture/BrowserDomainPoll.h"
#include "capture/SerialThread.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace marrowby;
using marrowby::test::awaitTask;

namespace {

const QString kChromium = QStringLiteral("chromium");
const QString kFirefox = QStringLiteral("firefox-esr");
// Long enough never to pass during a test: reads come from `readOnce` unless a case says so.
constexpr double kNeverDue = 3600;

std::optional<BrowserDomain> host(const char* text) {
    return BrowserDomain::fromHost(QString::fromLatin1(text));
}
BrowserDomainReading page(const char* text) {
    return BrowserDomainReading::domain(*host(text));
}

// A blocking reader on a thread of its own, as the accessibility reader is.
struct ScriptedReader {
    std::mutex mutex;
    BrowserDomainReading reading = BrowserDomainReading::pageHasNoWebDomain();
    QStringList reads;
    QList<QThread*> readThreads;
    // When set, the next read waits for it after it began (`entered` is released first).
    QSemaphore* gate = nullptr;
    QSemaphore entered;

    BrowserDomainReading read(const QString& bundleIdentifier) {
        QSemaphore* waitFor = nullptr;
        {
            std::lock_guard lock(mutex);
            reads.append(bundleIdentifier);
            readThreads.append(QThread::currentThread());
            waitFor = std::exchange(gate, nullptr);
        }
        if (waitFor) {
            entered.release();
            waitFor->acquire();
        }
        std::lock_guard lock(mutex);
        return reading;
    }
    void holdNextRead(QSemaphore* until) {
        std::lock_guard lock(mutex);
        gate = until;
    }
    void set(BrowserDomainReading next) {
        std::lock_guard lock(mutex);
        reading = std::move(next);
    }
    qsizetype readCount() {
        std::lock_guard lock(mutex);
        return reads.size();
    }
};

class BrowserDomainPollTest : public ::testing::Test {
protected:
    SerialThread thread{QStringLiteral("poll-test-reader")};
    std::shared_ptr<ScriptedReader> reader = std::make_shared<ScriptedReader>();
    std::unique_ptr<BrowserDomainPoll> poll = std::make_unique<BrowserDomainPoll>(
        thread.thread(), [reader = reader](const QString& bundleIdentifier) {
            return reader->read(bundleIdentifier);
        });
    QList<BrowserDomainReading> handed;
    std::atomic<int> frontChecks = 0;
    std::atomic<bool> inFront = true;

    void startPoll(std::optional<BrowserDomain> held, const QString& browser = kChromium,
                   double interval = kNeverDue) {
        poll->start(
            browser, interval, std::move(held),
            [this] {
                ++frontChecks;
                return inFront.load();
            },
            [this](const BrowserDomainReading& reading) { handed.append(reading); });
    }
    // Everything queued on the reader's thread has run, and what it handed over has arrived.
    void settle() {
        auto barrier = thread.run([] {});
        awaitTask(std::move(barrier));
        QCoreApplication::processEvents();
    }
    void readOnce() {
        poll->readNow();
        settle();
    }
};

TEST_F(BrowserDomainPollTest, HandsOverOnlyAReadingThatDiffersFromWhatTheOwnerHolds) {
    struct Case {
        const char* what;
        std::optional<BrowserDomain> held;
        BrowserDomainReading reading;
        bool handed;
    };
    const Case cases[] = {
        {"the same page", host("example.com"), page("example.com"), false},
        {"another domain", host("example.com"), page("other.org"), true},
        {"a failed read ends the domain", host("example.com"), BrowserDomainReading::failed(-1712),
         true},
        {"a page without a domain ends it", host("example.com"),
         BrowserDomainReading::pageHasNoWebDomain(), true},
        {"a domain where none was held", std::nullopt, page("example.com"), true},
        {"a failed read where none was held", std::nullopt, BrowserDomainReading::failed(-1708),
         false},
        {"no consent where none was held", std::nullopt, BrowserDomainReading::notDetermined(),
         false},
    };
    for (const Case& c : cases) {
        handed.clear();
        reader->set(c.reading);
        startPoll(c.held);
        const qsizetype before = reader->readCount();
        readOnce();
        readOnce();
        EXPECT_EQ(reader->readCount(), before + 2) << c.what;
        EXPECT_EQ(handed.size(), c.handed ? 2 : 0) << c.what;
        if (c.handed && !handed.isEmpty()) {
            EXPECT_EQ(handed.first(), c.reading) << c.what;
        }
    }
}

TEST_F(BrowserDomainPollTest, ComparesWithWhatTheOwnerHoldsNowNotWithItsOwnLastRead) {
    reader->set(page("other.org"));
    startPoll(host("example.com"));
    readOnce();
    ASSERT_EQ(handed.size(), 1);
    poll->hold(host("other.org")); // the owner took the new domain
    readOnce();
    EXPECT_EQ(handed.size(), 1);
    // Another observation set a domain the page no longer shows: the next read corrects it,
    // though the poll itself read the same page before.
    poll->hold(host("example.com"));
    readOnce();
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed.last(), page("other.org"));
}

TEST_F(BrowserDomainPollTest, ReadsOnItsOwnClockOnTheReadersThread) {
    reader->set(page("example.com"));
    startPoll(host("example.com"), kChromium, 0.01);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader->readCount() >= 3; }, 30000));
    poll->stop();
    settle();
    std::lock_guard lock(reader->mutex);
    for (QThread* readThread : reader->readThreads)
        EXPECT_EQ(readThread, thread.thread());
    EXPECT_GE(frontChecks.load(), 3);
    EXPECT_TRUE(handed.isEmpty()) << "the same page every time";
}

TEST_F(BrowserDomainPollTest, ReadsNothingWhileTheBrowserIsNotInFront) {
    reader->set(page("other.org"));
    startPoll(host("example.com"));
    inFront = false;
    readOnce();
    EXPECT_EQ(frontChecks.load(), 1);
    EXPECT_EQ(reader->readCount(), 0);
    inFront = true;
    readOnce();
    EXPECT_EQ(reader->readCount(), 1);
    EXPECT_EQ(handed.size(), 1);
}

TEST_F(BrowserDomainPollTest, AStoppedOrMovedPollDropsTheReadUnderWayAndReadsNoMore) {
    struct Case {
        const char* what;
        std::function<void()> end;
        QStringList readsAfter; // by the next tick
    };
    const Case cases[] = {
        {"stopped", [&] { poll->stop(); }, {}},
        {"moved to another browser", [&] { startPoll(host("example.com"), kFirefox); }, {kFirefox}},
        {"restarted for the same browser", [&] { startPoll(host("example.com")); }, {kChromium}},
    };
    for (const Case& c : cases) {
        handed.clear();
        reader->set(page("other.org"));
        startPoll(host("example.com"));
        QSemaphore gate;
        reader->holdNextRead(&gate);
        poll->readNow();
        reader->entered.acquire(); // the read is under way on the reader's thread
        c.end();
        gate.release();
        settle();
        EXPECT_TRUE(handed.isEmpty()) << c.what;
        {
            std::lock_guard lock(reader->mutex);
            reader->reads.clear();
        }
        readOnce();
        std::lock_guard lock(reader->mutex);
        EXPECT_EQ(reader->reads, c.readsAfter) << c.what;
    }
}

TEST_F(BrowserDomainPollTest, APollGoneWhileItsReadIsUnderWayHandsNothingOver) {
    reader->set(page("other.org"));
    startPoll(host("example.com"));
    QSemaphore gate;
    reader->holdNextRead(&gate);
    poll->readNow();
    reader->entered.acquire();
    poll.reset();
    gate.release();
    settle();
    EXPECT_TRUE(handed.isEmpty());
}

} // namespace
