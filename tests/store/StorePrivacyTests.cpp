#include "domain/Loggers.h"
#include "store/StoreContainer.h"
#include "store/StoreLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace marrowby;

namespace {

unsigned modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 01000; // no such file: matches no mode
    return info.st_mode & 07777;
}

void setMode(const QString& path, unsigned mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Runs with the process's file-creation mask set, as a desktop session may set it.
class UnderMask {
public:
    explicit UnderMask(mode_t mask) : m_previous(::umask(mask)) {}
    ~UnderMask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// Opens the store, writes to it and keeps it open, so its log and shared-memory files exist.
struct OpenStore {
    std::shared_ptr<StoreContainer> container;
    std::unique_ptr<SQLite::Database> connection;
    OpenStore(const QString& file, const char* clientID)
        : container(StoreContainer::openFile(file)) {
        connection = container->openConnection();
        connection->exec("PRAGMA wal_autocheckpoint = 0");
        SQLite::Statement insert(
            *connection, "INSERT INTO ClientEntity (id, name, isArchived) VALUES (?, ?, 0)");
        insert.bind(1, clientID);
        insert.bind(2, clientID);
        insert.exec();
    }
};

QProcessEnvironment environmentWith(const QString& directory) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("BREVANTILE_STORE_DIRECTORY"), directory);
    return environment;
}

const QStringList kStoreFiles = {QStringLiteral(""), QStringLiteral("-wal"),
                                 QStringLiteral("-shm")};

} // namespace

// Whatever the session's file-creation mask, a new store lives in a folder only its owner can
// enter, and the store, its log and its shared-memory file are readable by the owner alone.
TEST(StorePrivacy, ANewStoreAndItsFoldersAreOwnerOnlyUnderEveryMask) {
    for (const mode_t mask : {mode_t(022), mode_t(002)}) {
        SCOPED_TRACE(mask);
        QTemporaryDir home;
        const UnderMask underMask(mask);
        struct Case {
            const char* name;
            QProcessEnvironment environment;
            QString folder;
        };
        const QString chosen = home.filePath(QStringLiteral("chosen/store"));
        const Case cases[] = {
            {"the default folder", QProcessEnvironment(),
             home.filePath(QStringLiteral("Marrowby"))},
            {"a chosen folder that did not exist", environmentWith(chosen), chosen},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QString file = resolveStorePath(c.environment, home.path());
            EXPECT_EQ(file, QDir(c.folder).filePath(QStringLiteral("Marrowby.store")));
            EXPECT_EQ(modeOf(c.folder), 0700u);
            const OpenStore store(file, "C");
            for (const QString& suffix : kStoreFiles)
                EXPECT_EQ(modeOf(file + suffix), 0600u) << suffix.toStdString();
        }
        // Only the store folder itself is ours to restrict; the folders above it are not.
        EXPECT_EQ(modeOf(home.filePath(QStringLiteral("chosen"))), 0777u & ~mask);
    }
}

// A store written before its files were kept private is made private when it opens, and so is
// the default folder; a folder the user chose keeps the mode they gave it. Each change is
// logged.
TEST(StorePrivacy, OpeningTightensStoreFilesAndTheDefaultFolderButNotAChosenFolder) {
    for (const bool chosenFolder : {false, true}) {
        SCOPED_TRACE(chosenFolder ? "a chosen folder" : "the default folder");
        QTemporaryDir home;
        const QString folder =
            home.filePath(chosenFolder ? QStringLiteral("chosen") : QStringLiteral("Marrowby"));
        const QProcessEnvironment environment =
            chosenFolder ? environmentWith(folder) : QProcessEnvironment();
        const QString file = QDir(folder).filePath(QStringLiteral("Marrowby.store"));
        QDir().mkpath(folder);
        {
            const OpenStore earlier(file, "A");
            // What an earlier version left: everything readable by all, and a log not yet
            // carried into the store, as after a crash.
            for (const QString& suffix : kStoreFiles)
                setMode(file + suffix, 0644);
            setMode(folder, 0755);
            QFile::copy(file + QStringLiteral("-wal"), file + QStringLiteral("-wal.kept"));
        }
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::rename(file + QStringLiteral("-wal.kept"), file + QStringLiteral("-wal"));
        setMode(file + QStringLiteral("-wal"), 0664);

        LogCapture log;
        const OpenStore reopened(resolveStorePath(environment, home.path()), "B");
        for (const QString& suffix : kStoreFiles)
            EXPECT_EQ(modeOf(file + suffix), 0600u) << suffix.toStdString();
        EXPECT_EQ(modeOf(folder), chosenFolder ? 0755u : 0700u);
        EXPECT_EQ(reopened.connection->execAndGet("SELECT count(*) FROM ClientEntity").getInt(), 2);

        const QStringList lines = log.messages("dev.tamberwick.marrowby.persistence");
        for (const QString& suffix : {QString(), QStringLiteral("-wal")})
            EXPECT_TRUE(lines.contains(QStringLiteral("The store file %1%2 could be read by other "
                                                      "users; it is now private (mode 0600)")
                                           .arg(file, suffix)))
                << suffix.toStdString();
        EXPECT_EQ(lines.contains(QStringLiteral("The store folder %1 could be read by other "
                                                "users; it is now private (mode 0700)")
                                     .arg(folder)),
                  !chosenFolder);
    }
}
