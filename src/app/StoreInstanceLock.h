#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace marrowby {

// Whether this process is hosted by a test runner: such a run keeps its store in memory,
// records nothing, takes no lock and quits with its last window. Read afresh at every call.
bool isRunningUnderTests(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The exclusive advisory lock (flock) on the file beside the store that makes one process the
// store's owner. The file holds the owner's process id in decimal and a line feed. Nothing
// deletes the file; the lock itself ends with the process that held it, crash included.
class StoreInstanceLock final {
public:
    struct HeldBy {
        std::optional<std::int32_t> processIdentifier; // absent: the file was unreadable
    };
    using Acquisition = std::variant<std::unique_ptr<StoreInstanceLock>, HeldBy>;

    // Never fails: a file that cannot be opened gives an unguarded lock (descriptor -1) and one
    // error line; any failure of the lock request counts as another copy holding it.
    static Acquisition acquire(const QString& lockPath);

    explicit StoreInstanceLock(int descriptor) : m_descriptor(descriptor) {}
    ~StoreInstanceLock();
    StoreInstanceLock(const StoreInstanceLock&) = delete;
    StoreInstanceLock& operator=(const StoreInstanceLock&) = delete;

    int descriptor() const { return m_descriptor; }
    // Replaces the file's contents with this process's id and a line feed.
    void writeHolderPID();
    // The id in the file: up to 32 bytes of UTF-8 decimal text with an optional sign,
    // surrounding white space ignored; absent for anything else or a value beyond 32 bits.
    static std::optional<std::int32_t> readHolderPID(int descriptor);
    // The same reading rules applied to bytes already read.
    static std::optional<std::int32_t> parseHolderPID(const QByteArray& bytes);

private:
    int m_descriptor;
};

// The lock file for the store at `storePath`: "<store file name>.lock" in the same folder.
QString storeLockPath(const QString& storePath);

// What a second launch does once it found the store held.
struct InstanceHandOver {
    // Brings the running copy with this process id to the front; never called for an id that
    // is absent, zero or negative, or this process's own.
    std::function<void(std::int32_t processIdentifier)> activate;
    // Ends the process with the given status; must not return in production.
    std::function<void(int status)> terminate;
};

// Activates the holder when its id is usable, logs the hand-over and terminates with status 0.
void handOverToRunningInstance(std::optional<std::int32_t> processIdentifier,
                               const InstanceHandOver& handOver);

// Takes the store's lock for the rest of the process, or hands over to the copy holding it.
// A store location that cannot be resolved leaves the launch unguarded, silently.
void guardSingleInstance(const QProcessEnvironment& environment, const InstanceHandOver& handOver);

// The lock this process holds, if any (kept until the process ends).
const StoreInstanceLock* heldStoreInstanceLock();

// Called before the store at `storePath` is opened, at launch and on every retry: takes its lock
// into `holder` unless `holder` already has the file locked, so a copy that ran unguarded (the
// lock file could not be opened at launch) owns the store once it opens it. A lock file that
// still cannot be opened leaves the launch unguarded, logged as at launch. Throws
// StoreOpenError (heldByAnotherCopy) when another process holds the lock.
void takeStoreInstanceLock(const QString& storePath, std::unique_ptr<StoreInstanceLock>& holder);
// The same for this process's own lock and the store `environment` resolves to; a store that
// cannot be resolved is left to the opening to report.
void takeStoreInstanceLock(const QProcessEnvironment& environment);

} // namespace marrowby
