#pragma once

#include <QString>
#include <SQLiteCpp/Database.h>
#include <memory>

namespace marrowby {

// The one store every store object shares: a database file on disk, or a database in memory.
// Opening it brings the store to the current schema. Each store object opens a connection of
// its own from it and keeps the container alive while it uses it; an in-memory store exists
// exactly as long as its container.
class StoreContainer {
public:
    // When a connection's commits on disk return. `onDisk`: once the log holds them on the
    // disk. `written`: once the log file holds them; the disk has them at the next checkpoint,
    // at the next `onDisk` commit of any connection, or when the system writes the file back.
    // A power cut may then undo the last `written` commits; it never leaves the store damaged.
    enum class CommitWait { onDisk, written };

    // The application's store: in memory when `inMemory` is set, else the file resolved from
    // the process environment (see resolveStorePath). Throws StoreError.
    static std::shared_ptr<StoreContainer> makeModelContainer(bool inMemory);
    // A store file at `storePath`, created when missing. Throws StoreError.
    static std::shared_ptr<StoreContainer> openFile(const QString& storePath);
    // A fresh, empty store in memory; it never touches the file system.
    static std::shared_ptr<StoreContainer> openInMemory();

    ~StoreContainer();
    StoreContainer(const StoreContainer&) = delete;
    StoreContainer& operator=(const StoreContainer&) = delete;

    bool isInMemory() const { return m_inMemory; }
    // The store file's path, or the in-memory database's URI.
    const QString& location() const { return m_location; }

    // A new connection to the store, configured for use by one store object: foreign keys
    // enforced, a busy timeout, and on disk the write-ahead log. Throws DatabaseError.
    std::unique_ptr<SQLite::Database> openConnection(CommitWait wait = CommitWait::onDisk) const;

private:
    StoreContainer(QString location, bool inMemory);
    void prepare();

    QString m_location;
    bool m_inMemory;
    // Holds an in-memory database open between the store objects' connections.
    std::unique_ptr<SQLite::Database> m_keeper;
};

} // namespace marrowby
