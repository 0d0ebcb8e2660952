/*
 * Builds the messages and data carried by the store's errors. Each error passes its message to
 * StoreError, which also keeps it as UTF-8 bytes. The subclasses add the record's identifier and
 * field, the engine's codes, the open problem, the stored schema version, or the refused segment.
 * When an open failure knows the store path, openSentence gives it a full sentence naming the file
 * and folder. An unsupported schema version is sorted into a newer store or not a store by
 * comparing it with the current version.
 */
#include "store/StoreError.h"

#include "domain/TextFormats.h"
#include "store/schema/SchemaSetup.h"

#include <QDir>
#include <QFileInfo>

namespace marrowby {

StoreError::StoreError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

PersistenceError::PersistenceError(QUuid id, QString field)
    : StoreError(QStringLiteral("A stored activity record could not be read (field: ") + field +
                 QStringLiteral(").")),
      m_id(id), m_field(std::move(field)) {}

DatabaseError::DatabaseError(QString message, int code, int extendedCode)
    : StoreError(std::move(message)), m_code(code), m_extendedCode(extendedCode) {}

namespace {

QString openSentence(StoreOpenError::Problem problem, const QString& storePath) {
    const QFileInfo file(storePath);
    // The folder is the absolute path written with the platform's separators, and the name is the
    // path's last component.
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    const QString name = file.fileName();
    using Problem = StoreOpenError::Problem;
    switch (problem) {
    case Problem::readOnlyFolder:
        return QStringLiteral("Marrowby cannot write to the store folder “%1”. Make the folder "
                              "writable for your user, then try again.")
            .arg(folder);
    case Problem::readOnlyFile:
        return QStringLiteral("Marrowby cannot write to the activity store “%1” in the folder "
                              "“%2”. Make the file readable and writable for your user, then try "
                              "again.")
            .arg(name, folder);
    case Problem::folderInPlace:
        return QStringLiteral("The store folder “%1” holds a folder named “%2” where the activity "
                              "store file should be. Move that folder out of the way, then try "
                              "again.")
            .arg(folder, name);
    case Problem::notAStore:
        return QStringLiteral("The file “%1” in the store folder “%2” is not a Marrowby activity "
                              "store, so Marrowby did not open it and changed nothing. Move it "
                              "out of that folder to start a new store there.")
            .arg(name, folder);
    case Problem::newerStore:
        return QStringLiteral("The activity store “%1” in the folder “%2” was written by a newer "
                              "version of Marrowby, so this version did not open it and changed "
                              "nothing. Open it with the newer version.")
            .arg(name, folder);
    case Problem::damaged:
        return QStringLiteral("The activity store “%1” in the folder “%2” is damaged, so "
                              "Marrowby did not open it and changed nothing. Restore it from a "
                              "backup, or move it and its “-wal” and “-shm” files out of that "
                              "folder to start a new store.")
            .arg(name, folder);
    // The name is the store file's, so "%2-wal" names its log file; the same argument fills both
    // places.
    case Problem::strayLog:
        return QStringLiteral("The store folder “%1” holds “%2-wal”, the log of an activity "
                              "store, but no store “%2” to go with it, so Marrowby did not start "
                              "a new store there and changed nothing. Move that log out of the "
                              "folder to start a new store.")
            .arg(folder, name);
    case Problem::inUse:
        return QStringLiteral("Another program is using the activity store “%1” in the folder "
                              "“%2”, so Marrowby did not open it and changed nothing. Retry once "
                              "that program has let go of the store.")
            .arg(name, folder);
    case Problem::heldByAnotherCopy:
        return QStringLiteral("Another copy of Marrowby is using the activity store “%1” in the "
                              "folder “%2”, so this copy did not open it and changed nothing. "
                              "Quit the other copy, then try again.")
            .arg(name, folder);
    // A problem with no sentence of its own falls through to the general sentence after the
    // switch, as would a value outside the enumeration.
    case Problem::unopenable:
        break;
    }
    return QStringLiteral("The activity store “%1” in the folder “%2” could not be opened. Check "
                          "that the folder exists and that you can read and write it, then try "
                          "again.")
        .arg(name, folder);
}

StoreOpenError::Problem unsupportedProblem(int storedVersion) {
    // Example: if the current version is V, a stored V+1 gives newerStore, while a stored V or
    // below, including 0 or a negative number, gives notAStore.
    return storedVersion > kCurrentSchemaVersion ? StoreOpenError::Problem::newerStore
                                                 : StoreOpenError::Problem::notAStore;
}

} // namespace

StoreOpenError::StoreOpenError(Problem problem, const QString& storePath)
    : StoreOpenError(openSentence(problem, storePath), problem) {}

StoreOpenError::StoreOpenError(QString message, Problem problem)
    : StoreError(std::move(message)), m_problem(problem) {}

UnsupportedSchemaError::UnsupportedSchemaError(int storedVersion)
    : StoreOpenError(QStringLiteral("The activity store has a format this version of Marrowby "
                                    "cannot open (schema version %1).")
                         .arg(storedVersion),
                     unsupportedProblem(storedVersion)),
      m_storedVersion(storedVersion) {}

UnsupportedSchemaError::UnsupportedSchemaError(int storedVersion, const QString& storePath)
    : StoreOpenError(unsupportedProblem(storedVersion), storePath), m_storedVersion(storedVersion) {
}

InvalidSegmentError::InvalidSegmentError(QUuid segmentID)
    : StoreError(QStringLiteral("The activity segment %1 was not saved because it does not end "
                                "after it starts.")
                     .arg(uuidText(segmentID))),
      m_segmentID(segmentID) {}

} // namespace marrowby
