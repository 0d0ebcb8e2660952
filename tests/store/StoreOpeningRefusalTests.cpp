#include "support/StoreAtVersion.h"

#include "domain/Loggers.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "store/schema/SchemaSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

using Problem = StoreOpenError::Problem;

// Every entry of a folder with its bytes (a folder entry reads as "<folder>").
QMap<QString, QByteArray> folderContents(const QString& path) {
    QMap<QString, QByteArray> contents;
    const QDir folder(path);
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        contents.insert(entry.fileName(), entry.isDir() ? QByteArrayLiteral("<folder>")
                                                        : fileBytes(entry.filePath()));
    return contents;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A current store on disk holding `clients` client rows with long names, closed cleanly (so no
// log lies beside it).
void makeStoreWithData(const QString& file, int clients = 600) {
    StoreContainer::openFile(file);
    SQLite::Database connection(file.toStdString(), SQLite::OPEN_READWRITE);
    connection.exec("BEGIN");
    SQLite::Statement insert(connection,
                             "INSERT INTO ClientEntity (id, name, isArchived) VALUES (?, ?, 0)");
    for (int i = 0; i < clients; ++i) {
        insert.bind(1, QStringLiteral("C%1").arg(i).toStdString());
        insert.bind(2, QStringLiteral("Client %1 ").arg(i).repeated(12).toStdString());
        insert.exec();
        insert.reset();
    }
    connection.exec("COMMIT");
}

// Another program's database in write-ahead-log mode whose log still holds its tables; returns
// that log's bytes.
QByteArray foreignLog(const QString& folder) {
    const std::string path = QDir(folder).filePath(QStringLiteral("other.db")).toStdString();
    SQLite::Database other(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    other.exec("PRAGMA journal_mode = WAL");
    other.exec("PRAGMA wal_autocheckpoint = 0");
    other.exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('not yours')");
    return fileBytes(QString::fromStdString(path) + QStringLiteral("-wal"));
}

// Makes a file or folder unwritable for the rest of its life, also for root (which ignores
// permission bits but not the immutable flag); false when this system allows neither.
class UnwritablePath {
public:
    explicit UnwritablePath(const QString& path) : m_path(QFile::encodeName(path)) {
        if (::geteuid() != 0) {
            struct stat info {};
            if (::stat(m_path.constData(), &info) != 0)
                return;
            m_mode = info.st_mode & 07777;
            m_applied = ::chmod(m_path.constData(), m_mode & ~0222) == 0;
            m_byMode = true;
            return;
        }
        m_applied = setImmutable(true);
    }
    ~UnwritablePath() {
        if (!m_applied)
            return;
        if (m_byMode)
            ::chmod(m_path.constData(), m_mode);
        else
            setImmutable(false);
    }
    UnwritablePath(const UnwritablePath&) = delete;
    UnwritablePath& operator=(const UnwritablePath&) = delete;

    bool applied() const { return m_applied; }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    mode_t m_mode = 0;
    bool m_byMode = false;
    bool m_applied = false;
};

QString sentence(Problem problem, const QString& folder) {
    switch (problem) {
    case Problem::readOnlyFolder:
        return QStringLiteral("Marrowby cannot write to the store folder “%1”. Make the folder "
                              "writable for your user, then try again.")
            .arg(folder);
    case Problem::readOnlyFile:
        return QStringLiteral("Marrowby cannot write to the activity store “Marrowby.store” in the "
                              "folder “%1”. Make the file readable and writable for your user, "
                              "then try again.")
            .arg(folder);
    case Problem::folderInPlace:
        return QStringLiteral("The store folder “%1” holds a folder named “Marrowby.store” where "
                              "the activity store file should be. Move that folder out of the "
                              "way, then try again.")
            .arg(folder);
    case Problem::notAStore:
        return QStringLiteral("The file “Marrowby.store” in the store folder “%1” is not a "
                              "Marrowby activity store, so Marrowby did not open it and changed "
                              "nothing. Move it out of that folder to start a new store there.")
            .arg(folder);
    case Problem::newerStore:
        return QStringLiteral("The activity store “Marrowby.store” in the folder “%1” was written "
                              "by a newer version of Marrowby, so this version did not open it "
                              "and changed nothing. Open it with the newer version.")
            .arg(folder);
    case Problem::damaged:
        return QStringLiteral("The activity store “Marrowby.store” in the folder “%1” is damaged, "
                              "so Marrowby did not open it and changed nothing. Restore it from a "
                              "backup, or move it and its “-wal” and “-shm” files out of that "
                              "folder to start a new store.")
            .arg(folder);
    case Problem::strayLog:
        return QStringLiteral("The store folder “%1” holds “Marrowby.store-wal”, the log of an "
                              "activity store, but no store “Marrowby.store” to go with it, so "
                              "Marrowby did not start a new store there and changed nothing. Move "
                              "that log out of the folder to start a new store.")
            .arg(folder);
    case Problem::inUse:
        return QStringLiteral("Another program is using the activity store “Marrowby.store” in the "
                              "folder “%1”, so Marrowby did not open it and changed nothing. Retry "
                              "once that program has let go of the store.")
            .arg(folder);
    case Problem::heldByAnotherCopy:
        return QStringLiteral("Another copy of Marrowby is using the activity store "
                              "“Marrowby.store” in the folder “%1”, so this copy did not open it "
                              "and changed nothing. Quit the other copy, then try again.")
            .arg(folder);
    case Problem::unopenable:
        return QStringLiteral("The activity store “Marrowby.store” in the folder “%1” could not be "
                              "opened. Check that the folder exists and that you can read and "
                              "write it, then try again.")
            .arg(folder);
    }
    return {};
}

struct RefusalCase {
    const char* name;
    Problem problem;
    // Lays out the folder; the store file is `file` inside it.
    std::function<void(const QString& folder, const QString& file)> make;
    // Makes a file or folder unwritable while the store is opened (relative to the folder).
    const char* unwritable = nullptr;
};

} // namespace

// Every kind of file the store must not open is refused with a sentence the user can act on,
// naming the store folder, and no file in the folder changes: none is written, truncated,
// created or removed.
TEST(StoreOpeningRefusal, BadStoreFilesAreRefusedWithTheirSentenceAndLeftByteIdentical) {
    const std::vector<RefusalCase> cases = {
        {"truncated to half its pages", Problem::damaged,
         [](const QString&, const QString& file) {
             makeStoreWithData(file);
             const QByteArray bytes = fileBytes(file);
             writeFile(file, bytes.left(bytes.size() / 4096 / 2 * 4096));
         }},
        {"truncated inside its header", Problem::damaged,
         [](const QString&, const QString& file) {
             makeStoreWithData(file);
             writeFile(file, fileBytes(file).left(50));
         }},
        {"random bytes", Problem::notAStore,
         [](const QString&, const QString& file) {
             QByteArray bytes(8192, '\0');
             QRandomGenerator generator(7);
             for (char& byte : bytes)
                 byte = char(generator.bounded(256));
             writeFile(file, bytes);
         }},
        {"another program's database", Problem::notAStore,
         [](const QString&, const QString& file) {
             SQLite::Database other(file.toStdString(),
                                    SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             other.exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('keep')");
         }},
        {"a future version", Problem::newerStore,
         [](const QString&, const QString& file) {
             StoreAtVersion store(file, 9);
             store.connection().exec("PRAGMA user_version = 12");
         }},
        {"a negative version", Problem::notAStore,
         [](const QString&, const QString& file) {
             StoreAtVersion store(file, 9);
             store.connection().exec("PRAGMA user_version = -1");
         }},
        {"a read-only file", Problem::readOnlyFile,
         [](const QString&, const QString& file) { makeStoreWithData(file, 10); },
         "Marrowby.store"},
        {"a read-only folder", Problem::readOnlyFolder,
         [](const QString&, const QString& file) { makeStoreWithData(file, 10); }, "."},
        {"a read-only folder without a store yet", Problem::readOnlyFolder,
         [](const QString&, const QString&) {}, "."},
        {"a folder where the file should be", Problem::folderInPlace,
         [](const QString&, const QString& file) {
             QDir().mkpath(file);
             writeFile(file + QStringLiteral("/inside.txt"), "kept");
         }},
        {"damaged pages", Problem::damaged,
         [](const QString&, const QString& file) {
             makeStoreWithData(file);
             QByteArray bytes = fileBytes(file);
             const qsizetype page = bytes.size() / 4096 * 6 / 10 * 4096;
             for (qsizetype i = page; i < page + 4096; ++i)
                 bytes[i] = char(0xA5);
             writeFile(file, bytes);
         }},
        {"another database's log beside a sound store", Problem::damaged,
         [](const QString& folder, const QString& file) {
             makeStoreWithData(file);
             writeFile(file + QStringLiteral("-wal"), foreignLog(folder));
         }},
        {"another database's log beside an empty store file", Problem::strayLog,
         [](const QString& folder, const QString& file) {
             writeFile(file, QByteArray());
             writeFile(file + QStringLiteral("-wal"), foreignLog(folder));
         }},
        {"the store's own log left without its store", Problem::strayLog,
         [](const QString&, const QString& file) {
             makeStoreWithData(file, 20);
             QByteArray log;
             {
                 SQLite::Database writer(file.toStdString(), SQLite::OPEN_READWRITE);
                 writer.exec("PRAGMA journal_mode = WAL");
                 writer.exec("PRAGMA wal_autocheckpoint = 0");
                 writer.exec(
                     "INSERT INTO ClientEntity (id, name, isArchived) VALUES ('x', 'X', 0)");
                 log = fileBytes(file + QStringLiteral("-wal"));
             }
             QFile::remove(file);
             QFile::remove(file + QStringLiteral("-shm"));
             writeFile(file + QStringLiteral("-wal"), log);
         }},
        {"a restored store beside a newer leftover log", Problem::damaged,
         [](const QString& folder, const QString& file) {
             makeStoreWithData(file, 200);
             const QByteArray restored = fileBytes(file);
             QByteArray leftoverLog;
             {
                 SQLite::Database later(file.toStdString(), SQLite::OPEN_READWRITE);
                 later.exec("PRAGMA journal_mode = WAL");
                 later.exec("UPDATE ClientEntity SET name = name || name");
                 later.exec("PRAGMA wal_checkpoint(TRUNCATE)");
                 later.exec("PRAGMA wal_autocheckpoint = 0");
                 later.exec("DELETE FROM ClientEntity WHERE rowid % 3 = 0");
                 later.exec("UPDATE ClientEntity SET name = substr(name, 1, 40)");
                 leftoverLog = fileBytes(file + QStringLiteral("-wal"));
             }
             QFile::remove(file + QStringLiteral("-shm"));
             writeFile(file, restored);
             writeFile(file + QStringLiteral("-wal"), leftoverLog);
             Q_UNUSED(folder);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir directory;
        const QString folder = directory.path();
        const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
        c.make(folder, file);
        QFile::remove(QDir(folder).filePath(QStringLiteral("other.db")));
        QFile::remove(QDir(folder).filePath(QStringLiteral("other.db-wal")));
        QFile::remove(QDir(folder).filePath(QStringLiteral("other.db-shm")));
        const auto before = folderContents(folder);
        std::optional<UnwritablePath> unwritable;
        if (c.unwritable) {
            unwritable.emplace(QDir(folder).filePath(QString::fromLatin1(c.unwritable)));
            if (!unwritable->applied()) {
                ADD_FAILURE() << "this system lets nothing be made unwritable";
                continue;
            }
        }
        try {
            StoreContainer::openFile(file);
            ADD_FAILURE() << "the store was opened";
        } catch (const StoreOpenError& error) {
            EXPECT_EQ(error.problem(), c.problem);
            EXPECT_EQ(error.message(), sentence(c.problem, folder));
        }
        unwritable.reset();
        EXPECT_EQ(folderContents(folder), before);
    }
}

// SQLite's own words for a refused file go to the log, not to the user.
TEST(StoreOpeningRefusal, EngineWordsAreLoggedButNotShown) {
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
    writeFile(file, QByteArray(4096, 'x'));
    LogCapture log;
    try {
        StoreContainer::openFile(file);
        ADD_FAILURE() << "the store was opened";
    } catch (const StoreOpenError& error) {
        EXPECT_FALSE(error.message().contains(QStringLiteral("file is not a database")));
    }
    const QStringList messages = log.messages("dev.tamberwick.marrowby.persistence");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("file is not a database")));
    EXPECT_TRUE(messages.first().contains(file));
}

// The checks only refuse: a sound store with its own log, left by a process that ended without
// closing it, opens with every committed row.
TEST(StoreOpeningRefusal, SoundStoreWithItsOwnLogOpensWithEveryCommittedRow) {
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
    makeStoreWithData(file, 50);
    QByteArray storeBytes;
    QByteArray logBytes;
    {
        SQLite::Database writer(file.toStdString(), SQLite::OPEN_READWRITE);
        writer.exec("PRAGMA journal_mode = WAL");
        writer.exec("PRAGMA wal_autocheckpoint = 0");
        writer.exec("INSERT INTO ClientEntity (id, name, isArchived) VALUES ('late', 'Late', 0)");
        // What a killed process leaves: the store and its log, never checkpointed.
        storeBytes = fileBytes(file);
        logBytes = fileBytes(file + QStringLiteral("-wal"));
    }
    writeFile(file, storeBytes);
    writeFile(file + QStringLiteral("-wal"), logBytes);
    QFile::remove(file + QStringLiteral("-shm"));

    const auto container = StoreContainer::openFile(file);
    auto connection = container->openConnection();
    EXPECT_EQ(connection->execAndGet("SELECT count(*) FROM ClientEntity").getInt(), 51);
    EXPECT_EQ(storedSchemaVersion(*connection), kCurrentSchemaVersion);
}

// A store another program holds locked is refused, after the engine's wait, as in use rather
// than as unreadable, and nothing in its folder changes; once that program lets go it opens.
TEST(StoreOpeningRefusal, AStoreAnotherProgramHoldsIsInUseAndOpensOnceReleased) {
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
    makeStoreWithData(file, 10);
    auto holder = std::make_unique<SQLite::Database>(file.toStdString(), SQLite::OPEN_READWRITE);
    holder->exec("PRAGMA locking_mode = EXCLUSIVE");
    holder->exec("BEGIN EXCLUSIVE");
    const auto before = folderContents(directory.path());
    try {
        StoreContainer::openFile(file);
        ADD_FAILURE() << "the store was opened";
    } catch (const StoreOpenError& error) {
        EXPECT_EQ(error.problem(), Problem::inUse);
        EXPECT_EQ(error.message(), sentence(Problem::inUse, directory.path()));
    }
    EXPECT_EQ(folderContents(directory.path()), before);
    holder.reset();
    EXPECT_NO_THROW(StoreContainer::openFile(file));
}
