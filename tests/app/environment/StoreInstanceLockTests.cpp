/*
 * Tests the single-instance lock file beside the store: strict parsing of the holder's process id,
 * acquiring the lock and writing our own id, reporting a held lock with its holder, and handing
 * over to a running copy. Also covers guardSingleInstance, which places the lock under the
 * directory named by BREVANTILE_STORE_DIRECTORY and keeps it for heldStoreInstanceLock. A lock
 * file that cannot be opened leaves the launch unguarded with a log line. A store directory that
 * cannot be made leaves it unguarded silently.
 */
#include "app/StoreInstanceLock.h"
#include "domain/Loggers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marrowby {
namespace {

QByteArray fileContents(const QString& path) {
    QFile file(path);
    // Returns a marker instead of empty bytes, so a missing file can never match an expected id.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The exact text acquire writes: the decimal pid followed by one newline.
QByteArray ownPidLine() {
    return QByteArray::number(qint64(::getpid())) + '\n';
}

TEST(StoreInstanceLock, ReadsTheHolderIdStrictly) {
    struct Case {
        QByteArray bytes;
        std::optional<std::int32_t> expected;
    };
    // Surrounding whitespace and one sign are accepted. Hex, inner spaces or letters, empty or
    // whitespace-only text, non-ASCII bytes and values outside 32 bits give no id; e.g. 2147483648
    // is one past the maximum.
    const Case cases[] = {
        {" 123\n", 123},
        {"+123", 123},
        {"-5", -5},
        {"\t42 \r\n", 42},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"12345678901", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"   \n", std::nullopt},
        {"\xff\xfe", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreInstanceLock::parseHolderPID(c.bytes), c.expected) << c.bytes.toStdString();
}

TEST(StoreInstanceLock, AcquiringWritesOurIdIntoAFileReadableByAll) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Marrowby.store.lock");
    // A zero mask lets the check below see exactly the mode acquire requests, 0644, rather than
    // one narrowed by the process's umask.
    const mode_t previousMask = ::umask(0);
    auto acquisition = StoreInstanceLock::acquire(path);
    ::umask(previousMask);
    auto* lock = std::get_if<std::unique_ptr<StoreInstanceLock>>(&acquisition);
    ASSERT_TRUE(lock);
    EXPECT_GE((*lock)->descriptor(), 0);
    EXPECT_EQ(fileContents(path), ownPidLine());
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(StoreInstanceLock, ANewOwnerReplacesALongerIdLeftBehind) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Marrowby.store.lock");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Longer than our pid line, so leftover trailing digits would show if the old text were
        // overwritten rather than replaced.
        file.write("99999999\n");
    }
    auto acquisition = StoreInstanceLock::acquire(path);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<StoreInstanceLock>>(acquisition));
    EXPECT_EQ(fileContents(path), ownPidLine());
}

TEST(StoreInstanceLock, ASecondAcquisitionFindsTheLockHeldAndReadsTheHolder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Marrowby.store.lock");
    auto first = StoreInstanceLock::acquire(path);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<StoreInstanceLock>>(first));
    // flock locks belong to the open file, so a second open in this process contends.
    auto second = StoreInstanceLock::acquire(path);
    auto* heldBy = std::get_if<StoreInstanceLock::HeldBy>(&second);
    ASSERT_TRUE(heldBy);
    // The holder read back is our own pid, since this process holds the first lock.
    EXPECT_EQ(heldBy->processIdentifier, std::optional<std::int32_t>(::getpid()));

    // Released with its owner: the next launch acquires normally.
    first = StoreInstanceLock::HeldBy{};
    auto third = StoreInstanceLock::acquire(path);
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<StoreInstanceLock>>(third));
}

TEST(StoreInstanceLock, AnUnopenableLockFileLeavesTheLaunchUnguarded) {
    LogCapture logs;
    // A missing parent folder makes the file unopenable; acquire still returns a lock, with
    // descriptor -1, so the launch goes on unguarded.
    auto acquisition = StoreInstanceLock::acquire(QStringLiteral("/nonexistent-folder/x.lock"));
    auto* lock = std::get_if<std::unique_ptr<StoreInstanceLock>>(&acquisition);
    ASSERT_TRUE(lock);
    EXPECT_EQ((*lock)->descriptor(), -1);
    EXPECT_EQ(logs.messages("dev.tamberwick.marrowby.persistence"),
              QStringList{"Could not open the store lock; this launch is not guarded against a "
                          "second copy"});
}

struct HandOverRecord {
    QList<std::int32_t> activated;
    QList<int> exitStatuses;
    // Records each activation and exit status instead of acting on them.
    InstanceHandOver handOver() {
        return {[this](std::int32_t pid) { activated.append(pid); },
                [this](int status) { exitStatuses.append(status); }};
    }
};

TEST(StoreInstanceLock, HandOverActivatesOnlyAUsableIdAndAlwaysExitsWithZero) {
    // Absent, zero, negative and our own pid leave nothing to activate; the second launch still
    // exits with 0 and logs the hand-over.
    const std::optional<std::int32_t> unusable[] = {std::nullopt, 0, -1, -4242, ::getpid()};
    for (const auto& pid : unusable) {
        HandOverRecord record;
        LogCapture logs;
        handOverToRunningInstance(pid, record.handOver());
        EXPECT_TRUE(record.activated.isEmpty()) << pid.value_or(999999);
        EXPECT_EQ(record.exitStatuses, QList<int>{0});
        EXPECT_EQ(
            logs.messages("dev.tamberwick.marrowby.app"),
            QStringList{"A second launch found the store already held and handed over to it"});
    }
    HandOverRecord record;
    // A positive pid of another process is activated, and the exit status is still 0.
    handOverToRunningInstance(4242, record.handOver());
    EXPECT_EQ(record.activated, QList<std::int32_t>{4242});
    EXPECT_EQ(record.exitStatuses, QList<int>{0});
}

TEST(StoreInstanceLock, GuardFollowsTheStoreDirectoryOverrideAndHandsOverWhenHeld) {
    QTemporaryDir dir;
    QProcessEnvironment environment;
    environment.insert("BREVANTILE_STORE_DIRECTORY", dir.filePath("store"));
    HandOverRecord record;
    // The store folder does not exist yet; guarding creates it and writes the lock inside.
    guardSingleInstance(environment, record.handOver());
    const QString lockPath = dir.filePath("store/Marrowby.store.lock");
    EXPECT_EQ(fileContents(lockPath), ownPidLine());
    ASSERT_TRUE(heldStoreInstanceLock());
    EXPECT_TRUE(record.exitStatuses.isEmpty());

    // A second guard over the same store finds it held (by us: nothing to activate).
    guardSingleInstance(environment, record.handOver());
    EXPECT_TRUE(record.activated.isEmpty());
    EXPECT_EQ(record.exitStatuses, QList<int>{0});

    // Another store directory has its own lock.
    QProcessEnvironment other;
    other.insert("BREVANTILE_STORE_DIRECTORY", dir.filePath("other"));
    HandOverRecord otherRecord;
    guardSingleInstance(other, otherRecord.handOver());
    EXPECT_TRUE(otherRecord.exitStatuses.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("other/Marrowby.store.lock")));
}

TEST(StoreInstanceLock, AStoreThatCannotBeLocatedLeavesTheLaunchUnguardedSilently) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QProcessEnvironment environment;
    // A path that runs through a regular file can never become a directory, so the lock location
    // cannot be made.
    environment.insert("BREVANTILE_STORE_DIRECTORY", dir.filePath("file/store"));
    HandOverRecord record;
    LogCapture logs;
    guardSingleInstance(environment, record.handOver());
    EXPECT_TRUE(record.exitStatuses.isEmpty());
    EXPECT_TRUE(logs.messages().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("file/store/Marrowby.store.lock")));
}

TEST(StoreInstanceLock, AHostedRunIsRecognisedByTheRunnerVariableEvenWhenEmpty) {
    QProcessEnvironment environment;
    EXPECT_FALSE(isRunningUnderTests(environment));
    // An empty value still counts: only the variable's presence is checked.
    environment.insert("XCTestConfigurationFilePath", QString());
    EXPECT_TRUE(isRunningUnderTests(environment));
}

} // namespace
} // namespace marrowby
