/*
 * Keeps one process per store by taking a non-blocking exclusive flock on a file beside the store
 * and writing the holder's process id into it. acquire returns either an owned lock or HeldBy with
 * the id read back. guardSingleInstance uses it at launch and hands over to the holder.
 * takeStoreInstanceLock takes it again before each store open and throws when another copy holds
 * it.
 */
#include "app/StoreInstanceLock.h"

#include "domain/Loggers.h"
#include "store/StoreError.h"
#include "store/StoreLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <unistd.h>

namespace marrowby {

namespace {

std::unique_ptr<StoreInstanceLock>& lockHolder() {
    // A function-local static, so the lock stays held for the rest of the process.
    static std::unique_ptr<StoreInstanceLock> holder;
    return holder;
}

int retryingOnInterrupt(const std::function<int()>& call) {
    int result;
    // A system call interrupted by a signal returns -1 with EINTR and is simply repeated. Any
    // other result is returned unchanged.
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

} // namespace

bool isRunningUnderTests(const QProcessEnvironment& environment) {
    // The test runner's own marker; an empty value counts.
    return environment.contains(QStringLiteral("XCTestConfigurationFilePath"));
}

StoreInstanceLock::~StoreInstanceLock() {
    // An unguarded lock, with descriptor -1, has nothing to release.
    if (m_descriptor < 0)
        return;
    retryingOnInterrupt([this] { return ::flock(m_descriptor, LOCK_UN); });
    ::close(m_descriptor);
}

StoreInstanceLock::Acquisition StoreInstanceLock::acquire(const QString& lockPath) {
    const QByteArray path = QFile::encodeName(lockPath);
    const int descriptor = retryingOnInterrupt(
        [&] { return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644); });
    if (descriptor < 0) {
        qCCritical(
            persistenceLog(),
            "Could not open the store lock; this launch is not guarded against a second copy");
        // Descriptor -1 marks the launch as unguarded. takeStoreInstanceLock tries again on the
        // next store open.
        return std::make_unique<StoreInstanceLock>(-1);
    }
    // LOCK_NB makes a held lock fail at once instead of blocking this launch.
    if (retryingOnInterrupt([&] { return ::flock(descriptor, LOCK_EX | LOCK_NB); }) != 0) {
        // Any failure, not only contention, counts as another copy holding the store.
        const auto holder = readHolderPID(descriptor);
        ::close(descriptor);
        return HeldBy{holder};
    }
    auto lock = std::make_unique<StoreInstanceLock>(descriptor);
    lock->writeHolderPID();
    return lock;
}

void StoreInstanceLock::writeHolderPID() {
    if (m_descriptor < 0)
        return;
    const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n';
    // Truncating first stops a shorter id from leaving digits of a longer one behind. If either
    // call fails, nothing is written.
    if (::ftruncate(m_descriptor, 0) != 0 || ::lseek(m_descriptor, 0, SEEK_SET) != 0)
        return;
    [[maybe_unused]] const ssize_t written =
        ::write(m_descriptor, text.constData(), size_t(text.size()));
}

std::optional<std::int32_t> StoreInstanceLock::readHolderPID(int descriptor) {
    if (::lseek(descriptor, 0, SEEK_SET) != 0)
        return std::nullopt;
    // Content longer than 32 bytes is cut to its first 32 bytes, and the parser reads only those.
    char buffer[32] = {};
    const ssize_t count =
        retryingOnInterrupt([&] { return int(::read(descriptor, buffer, sizeof buffer)); });
    if (count < 1)
        return std::nullopt;
    return parseHolderPID(QByteArray(buffer, qsizetype(count)));
}

std::optional<std::int32_t> StoreInstanceLock::parseHolderPID(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    const QString text = decoded.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype index = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        index = 1;
    }
    if (index == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; index < text.size(); ++index) {
        const QChar c = text[index];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Stops once the value passes 2^31, the size of the int32 minimum, so a long run of digits
        // cannot overflow int64. For example, "-2147483648" passes, while "2147483648" is rejected
        // below.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return std::int32_t(value);
}

QString storeLockPath(const QString& storePath) {
    const QFileInfo store(storePath);
    // For example, "dir/store" gives "dir/store.lock".
    return QDir(store.path()).filePath(store.fileName() + QStringLiteral(".lock"));
}

void handOverToRunningInstance(std::optional<std::int32_t> processIdentifier,
                               const InstanceHandOver& handOver) {
    // The id comes from a file anyone may have written: zero, negative ids and our own name
    // no application (they would address process groups or ourselves).
    if (processIdentifier && *processIdentifier > 0 && *processIdentifier != ::getpid() &&
        handOver.activate)
        handOver.activate(*processIdentifier);
    qCInfo(appLog(), "A second launch found the store already held and handed over to it");
    // Runs whether or not the holder was activated.
    handOver.terminate(0);
}

void guardSingleInstance(const QProcessEnvironment& environment, const InstanceHandOver& handOver) {
    QString storePath;
    try {
        storePath = resolveStorePath(environment);
    } catch (const StoreError&) {
        return; // the environment meets the same failure when it opens the store
    }
    auto acquisition = StoreInstanceLock::acquire(storeLockPath(storePath));
    if (auto* heldBy = std::get_if<StoreInstanceLock::HeldBy>(&acquisition)) {
        handOverToRunningInstance(heldBy->processIdentifier, handOver);
        return;
    }
    // This can also be an unguarded lock with descriptor -1, which a later takeStoreInstanceLock
    // replaces.
    lockHolder() = std::move(std::get<std::unique_ptr<StoreInstanceLock>>(acquisition));
}

const StoreInstanceLock* heldStoreInstanceLock() {
    return lockHolder().get();
}

void takeStoreInstanceLock(const QString& storePath, std::unique_ptr<StoreInstanceLock>& holder) {
    // A holder with a real descriptor already owns the store. An unguarded holder tries to take
    // the lock again.
    if (holder && holder->descriptor() >= 0)
        return;
    auto acquisition = StoreInstanceLock::acquire(storeLockPath(storePath));
    if (std::holds_alternative<StoreInstanceLock::HeldBy>(acquisition))
        throw StoreOpenError(StoreOpenError::Problem::heldByAnotherCopy, storePath);
    holder = std::move(std::get<std::unique_ptr<StoreInstanceLock>>(acquisition));
}

void takeStoreInstanceLock(const QProcessEnvironment& environment) {
    QString storePath;
    try {
        storePath = resolveStorePath(environment);
    } catch (const StoreError&) {
        return;
    }
    takeStoreInstanceLock(storePath, lockHolder());
}

} // namespace marrowby
