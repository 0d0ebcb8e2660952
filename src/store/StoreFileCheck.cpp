#include "store/StoreFileCheck.h"

#include "domain/Loggers.h"
#include "store/schema/SchemaMigration.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>
#include <unistd.h>

namespace marrowby {

namespace {

using Problem = StoreOpenError::Problem;

bool hasAccess(const QString& path, int mode) {
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

// Every SQLite database file begins with these 16 bytes; a file that has them but cannot be
// read as a database is a damaged store rather than someone else's file.
bool beginsLikeADatabase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

void logRefusal(const QString& storePath, const QString& detail) {
    qCWarning(persistenceLog(), "The store at %s was not opened: %s", qPrintable(storePath),
              qPrintable(detail));
}

// The store file read on its own, as if no log lay beside it. Only reads: an immutable
// database is opened without locks, a log or shared memory.
bool fileAloneIsOpenable(const QString& storePath) {
    try {
        const QByteArray uri =
            QUrl::fromLocalFile(storePath).toEncoded() + QByteArrayLiteral("?immutable=1");
        SQLite::Database alone(uri.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_URI);
        openableSchemaVersion(alone);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

Problem problemOfEngineError(int code, const QString& storePath) {
    switch (code & 0xff) { // the primary result code, also of an extended one
    case SQLITE_NOTADB:
        return beginsLikeADatabase(storePath) ? Problem::damaged : Problem::notAStore;
    case SQLITE_CORRUPT:
        return Problem::damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Problem::readOnlyFile;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Problem::inUse;
    default:
        return Problem::unopenable;
    }
}

// Reads the store through a read-only connection: it replays a log into its own view only, and
// never checkpoints it into the file or removes it when it closes.
void probeStore(const QString& storePath, bool hasLog) {
    try {
        SQLite::Database probe(storePath.toStdString(), SQLite::OPEN_READONLY);
        probe.setBusyTimeout(5000);
        const std::string verdict = probe.execAndGet("PRAGMA quick_check(1)").getString();
        if (verdict != "ok") {
            logRefusal(storePath, QString::fromStdString(verdict));
            throw StoreOpenError(Problem::damaged, storePath);
        }
        openableSchemaVersion(probe);
    } catch (const UnsupportedSchemaError& error) {
        logRefusal(storePath, error.message());
        // A store that is sound on its own but not through the log beside it has been given
        // some other database's log.
        if (hasLog && fileAloneIsOpenable(storePath))
            throw StoreOpenError(Problem::damaged, storePath);
        throw UnsupportedSchemaError(error.storedVersion(), storePath);
    } catch (const SQLite::Exception& error) {
        throw storeOpenFailure(QString::fromUtf8(error.what()), error.getErrorCode(), storePath);
    }
}

} // namespace

StoreOpenError storeOpenFailure(const QString& engineWords, int code, const QString& storePath) {
    logRefusal(storePath, engineWords);
    return StoreOpenError(problemOfEngineError(code, storePath), storePath);
}

void checkStoreFileBeforeOpening(const QString& storePath) {
    const QFileInfo file(storePath);
    const QString folder = file.absolutePath();
    if (file.isDir())
        throw StoreOpenError(Problem::folderInPlace, storePath);
    if (!QFileInfo(folder).isDir()) {
        logRefusal(storePath, QStringLiteral("the folder does not exist"));
        throw StoreOpenError(Problem::unopenable, storePath);
    }
    // The log and shared-memory files are created beside the store.
    if (!hasAccess(folder, W_OK | X_OK))
        throw StoreOpenError(Problem::readOnlyFolder, storePath);
    if (file.exists() && !hasAccess(storePath, R_OK | W_OK))
        throw StoreOpenError(Problem::readOnlyFile, storePath);

    const QFileInfo log(storePath + QStringLiteral("-wal"));
    const bool hasLog = log.exists() && log.size() > 0;
    if (!file.exists() || file.size() == 0) {
        // A store writes its first page before it ever writes to its log, so a log beside no
        // store is all that is left of some store; opening would replay it into a new one.
        if (hasLog) {
            logRefusal(storePath, QStringLiteral("a log file lies there without its store"));
            throw StoreOpenError(Problem::strayLog, storePath);
        }
        return;
    }

    // Even a read-only connection creates an empty log and a shared-memory file beside a store
    // in write-ahead-log mode; a refused store keeps none it did not have.
    QStringList created;
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (!QFileInfo::exists(storePath + suffix))
            created.append(storePath + suffix);
    }
    try {
        probeStore(storePath, hasLog);
    } catch (...) {
        for (const QString& companion : std::as_const(created))
            QFile::remove(companion);
        throw;
    }
}

} // namespace marrowby
