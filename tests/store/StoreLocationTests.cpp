#include "store/StoreError.h"
#include "store/StoreLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

class StoreLocation : public ::testing::Test {
protected:
    QTemporaryDir home;

    QString path(const QString& relative) const { return home.filePath(relative); }

    void write(const QString& relative, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray read(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

    QString legacy(const char* suffix = "") const {
        return QStringLiteral("Brevantile/Brevantile.store") + QString::fromLatin1(suffix);
    }
    QString current(const char* suffix = "") const {
        return QStringLiteral("Marrowby/Marrowby.store") + QString::fromLatin1(suffix);
    }

    bool move() { return moveLegacyStore(path(legacy()), path(current())); }
};

QProcessEnvironment environmentWith(const QString& directory) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("BREVANTILE_STORE_DIRECTORY"), directory);
    return environment;
}

} // namespace

TEST_F(StoreLocation, OverrideDirectoryIsCreatedAndUsedWithoutLookingAtTheLegacyStore) {
    write(legacy(), "old");
    const QString directory = path(QStringLiteral("elsewhere/deeper"));
    EXPECT_EQ(resolveStorePath(environmentWith(directory), home.path()),
              directory + QStringLiteral("/Marrowby.store"));
    EXPECT_TRUE(QFileInfo(directory).isDir());
    EXPECT_FALSE(exists(current()));
    EXPECT_FALSE(exists(QStringLiteral("elsewhere/deeper/Marrowby.store")));
}

TEST_F(StoreLocation, EmptyOverrideMeansTheDefaultLocationWithTheLegacyStoreCarried) {
    write(legacy(), "old");
    EXPECT_EQ(resolveStorePath(environmentWith(QString()), home.path()), path(current()));
    EXPECT_EQ(read(current()), "old");
    EXPECT_EQ(resolveStorePath(QProcessEnvironment(), home.path()), path(current()));
}

// What a launch names as its store folder when it hands over: the resolved folder, absolute,
// and nothing is created on the way.
TEST_F(StoreLocation, TheStoreFolderIsNamedWithoutCreatingIt) {
    const QString directory = path(QStringLiteral("chosen/store"));
    const QString relative = QDir::current().relativeFilePath(directory);
    const struct {
        const char* name;
        QProcessEnvironment environment;
        QString dataHome;
        QString expected;
    } cases[] = {
        {"an override", environmentWith(directory), home.path(), directory},
        {"an override with a trailing slash", environmentWith(directory + u'/'), home.path(),
         directory},
        {"a relative override, from the working folder", environmentWith(relative), home.path(),
         directory},
        {"the default folder", QProcessEnvironment(), home.path(),
         QFileInfo(path(QStringLiteral("Marrowby"))).absoluteFilePath()},
        {"no data home", QProcessEnvironment(), QString(), QString()},
        {"an override without a data home", environmentWith(directory), QString(), directory},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storeDirectoryPath(c.environment, c.dataHome), c.expected) << c.name;
    EXPECT_FALSE(exists(QStringLiteral("chosen")));
    EXPECT_FALSE(exists(QStringLiteral("Marrowby")));
    EXPECT_EQ(QFileInfo(resolveStorePath(environmentWith(directory), home.path())).absolutePath(),
              storeDirectoryPath(environmentWith(directory), home.path()));
}

TEST_F(StoreLocation, MissingDataHomeIsAnError) {
    EXPECT_THROW(resolveStorePath(QProcessEnvironment(), QString()), StoreLocationError);
}

TEST_F(StoreLocation, OverrideThatIsAFileIsAnError) {
    write(QStringLiteral("occupied"), "x");
    EXPECT_THROW(resolveStorePath(environmentWith(path(QStringLiteral("occupied"))), home.path()),
                 StoreLocationError);
}

TEST_F(StoreLocation, LegacyStoreIsCopiedWithItsCompanionsAndLeftInPlace) {
    write(legacy(), "db");
    write(legacy("-wal"), "wal");
    write(legacy("-shm"), "shm");
    EXPECT_TRUE(move());
    EXPECT_EQ(read(current()), "db");
    EXPECT_EQ(read(current("-wal")), "wal");
    EXPECT_EQ(read(current("-shm")), "shm");
    EXPECT_EQ(read(legacy()), "db");
    EXPECT_EQ(read(legacy("-wal")), "wal");
    EXPECT_EQ(read(legacy("-shm")), "shm");
    EXPECT_FALSE(move()) << "the second call finds the current store";
    EXPECT_EQ(QDir(path(QStringLiteral("Marrowby"))).entryList(QDir::Files).size(), 3);
}

TEST_F(StoreLocation, NothingHappensWithoutALegacyStoreOrWithACurrentOne) {
    EXPECT_FALSE(move());
    EXPECT_FALSE(exists(QStringLiteral("Marrowby")));

    write(legacy(), "old");
    write(current(), "new");
    EXPECT_FALSE(move());
    EXPECT_EQ(read(current()), "new");
}

TEST_F(StoreLocation, CompanionsFollowTheLegacyStoreExactly) {
    write(legacy(), "db");
    write(legacy("-shm"), "legacy shm");
    write(current("-shm"), "leftover shm");
    write(current("-wal"), "stale wal of another database");
    EXPECT_TRUE(move());
    EXPECT_EQ(read(current("-shm")), "legacy shm");
    // A log without a counterpart would be replayed into the copied store.
    EXPECT_FALSE(exists(current("-wal")));
}

TEST_F(StoreLocation, FailedCopyLeavesNoPartialStoreAndIsRetriedLater) {
    write(legacy(), "db");
    write(legacy("-shm"), "shm");
    // A directory where the log should be: it cannot be copied as a file.
    QDir().mkpath(path(legacy("-wal")));
    EXPECT_THROW(move(), StoreLocationError);
    EXPECT_FALSE(exists(current()));
    EXPECT_FALSE(exists(current("-wal")));
    EXPECT_FALSE(exists(current("-shm")));
    EXPECT_EQ(QDir(path(QStringLiteral("Marrowby"))).entryList(QDir::Files | QDir::Hidden).size(),
              0);
    EXPECT_EQ(read(legacy()), "db");

    QDir(path(legacy("-wal"))).removeRecursively();
    write(legacy("-wal"), "wal");
    EXPECT_TRUE(move());
    EXPECT_EQ(read(current()), "db");
    EXPECT_EQ(read(current("-wal")), "wal");
}
