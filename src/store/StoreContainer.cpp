#include "store/StoreContainer.h"

#include "store/StoreError.h"
#include "store/StoreFileCheck.h"
#include "store/StoreLocation.h"
#include "store/StorePrivacy.h"
#include "store/schema/SchemaMigration.h"
#include "store/schema/SchemaSetup.h"

#include <QFileInfo>
#include <QUuid>
#include <SQLiteCpp/Exception.h>
#include <string>

namespace marrowby {

namespace {

constexpr int kBusyTimeoutMilliseconds = 5000;
// Each connection's page cache, in KiB (SQLite's own default is about 2 MB). The long reads
// (a week's activity, a period's reviewed work) pass through their pages once, so a larger
// cache only holds what the next read does not need; a day's pages still fit.
constexpr int kPageCacheKibibytes = 512;

DatabaseError translated(const SQLite::Exception& error) {
    return DatabaseError(QString::fromUtf8(error.what()), error.getErrorCode(),
                         error.getExtendedErrorCode());
}

} // namespace

StoreContainer::StoreContainer(QString location, bool inMemory)
    : m_location(std::move(location)), m_inMemory(inMemory) {}

StoreContainer::~StoreContainer() = default;

std::shared_ptr<StoreContainer> StoreContainer::makeModelContainer(bool inMemory) {
    if (inMemory)
        return openInMemory();
    return openFile(resolveStorePath(QProcessEnvironment::systemEnvironment()));
}

std::shared_ptr<StoreContainer> StoreContainer::openFile(const QString& storePath) {
    // Absolute, so the path can never be taken for a URI filename by the engine.
    std::shared_ptr<StoreContainer> container(
        new StoreContainer(QFileInfo(storePath).absoluteFilePath(), false));
    container->prepare();
    return container;
}

std::shared_ptr<StoreContainer> StoreContainer::openInMemory() {
    // A name starting with "/" makes the memdb database shared by every connection of this
    // process that opens the same name.
    const QString uri = QStringLiteral("file:/marrowby-%1?vfs=memdb")
                            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::shared_ptr<StoreContainer> container(new StoreContainer(uri, true));
    container->prepare();
    return container;
}

void StoreContainer::prepare() {
    // A store this build cannot open is refused before a configured connection exists:
    // switching the journal to the write-ahead log would already rewrite the file.
    if (!m_inMemory) {
        checkStoreFileBeforeOpening(m_location);
        makeStoreFilesOwnerOnly(m_location);
        createPrivateStoreFile(m_location);
    }
    try {
        auto connection = openConnection();
        prepareStoreSchema(*connection);
        if (m_inMemory)
            m_keeper = std::move(connection);
    } catch (const SQLite::Exception& error) {
        if (m_inMemory)
            throw translated(error);
        throw storeOpenFailure(QString::fromUtf8(error.what()), error.getErrorCode(), m_location);
    } catch (const DatabaseError& error) {
        // From openConnection, which has translated the engine's failure already.
        if (m_inMemory)
            throw;
        throw storeOpenFailure(error.message(), error.code(), m_location);
    }
}

std::unique_ptr<SQLite::Database> StoreContainer::openConnection(CommitWait wait) const {
    try {
        // Each connection is used by one thread at a time (its store's worker, or the opener
        // before that), so SQLite need not lock it around every call, such as each column read.
        int flags = SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX;
        if (m_inMemory)
            flags |= SQLite::OPEN_URI;
        auto connection = std::make_unique<SQLite::Database>(m_location.toStdString(), flags);
        connection->setBusyTimeout(kBusyTimeoutMilliseconds);
        connection->exec("PRAGMA foreign_keys = ON");
        connection->exec("PRAGMA cache_size = -" + std::to_string(kPageCacheKibibytes));
        if (!m_inMemory) {
            connection->execAndGet("PRAGMA journal_mode = WAL");
            // With the write-ahead log, FULL syncs the log at every commit, NORMAL only at
            // checkpoints; both keep the store whole through a power cut.
            connection->exec(wait == CommitWait::onDisk ? "PRAGMA synchronous = FULL"
                                                        : "PRAGMA synchronous = NORMAL");
        }
        return connection;
    } catch (const SQLite::Exception& error) {
        throw translated(error);
    }
}

} // namespace marrowby
