/*
 * Checks how the store container opens and shapes its SQLite database. A new store gets every
 * version-9 entity as a table with matching columns, uniqueness, defaults and cascades. In-memory
 * stores are shared by their connections and end with the container. File stores use write-ahead
 * logging and foreign keys and read back after reopening. Stores of another version, foreign
 * databases and a folder in the file's place are refused and left as they were. Connections come
 * from openConnection or through RawRows, and several repositories may write to one container at
 * once.
 */
#include "support/AwaitTask.h"
#include "support/RawRows.h"

#include "store/PersistentActivitySegmentRepository.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "store/schema/BrevantileSchemaV9.h"
#include "store/schema/SchemaSetup.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Fills the optional parts too, including a browser domain, so a round trip passes through both
// segment tables.
ActivitySegment sampleSegment() {
    ActivitySegment s;
    s.id = QUuid::createUuid();
    s.start = Instant(820'000'000.25);
    s.end = Instant(820'003'600.5);
    s.application = ApplicationIdentity{QStringLiteral("org.kde.kate"), QStringLiteral("Kate")};
    s.context = FocusedContext::documentTitle(QStringLiteral("todo.md"));
    s.browserDomain = BrowserDomain::fromHost(QStringLiteral("example.net"));
    s.evidence = ContextEvidence::applicationAndWindow;
    s.timeZone = SegmentTimeZone{QStringLiteral("Asia/Kolkata"), 19800};
    return s;
}

// Lists the user tables by name, leaving out SQLite's own sqlite_ tables, for comparison with the
// sorted entity names.
QStringList tables(SQLite::Database& connection) {
    SQLite::Statement select(connection, "SELECT name FROM sqlite_schema WHERE type = 'table' "
                                         "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    QStringList names;
    while (select.executeStep())
        names.append(QString::fromUtf8(select.getColumn(0).getText()));
    return names;
}

} // namespace

TEST(StoreContainer, NewStoreHasEveryEntityOfVersion9) {
    const auto container = StoreContainer::openInMemory();
    RawRows raw(*container);
    auto& connection = raw.connection();
    EXPECT_EQ(storedSchemaVersion(connection), 9);

    const auto& schema = BrevantileSchemaV9::schema();
    QStringList expected;
    for (const auto& entity : schema.models)
        expected.append(entity.name);
    // The model list has 20 entities; pinning its first and last entry checks its order before the
    // copy is sorted for comparison with the tables.
    ASSERT_EQ(expected.size(), 20);
    EXPECT_EQ(expected.first(), QStringLiteral("ActivitySegmentEntity"));
    EXPECT_EQ(expected.last(), QStringLiteral("BillingRoundingEntity"));
    expected.sort();
    EXPECT_EQ(tables(connection), expected);

    // Each table's columns are the entity's attributes in order, then a child's owner column.
    for (const auto& entity : schema.models) {
        SCOPED_TRACE(entity.name.toStdString());
        SQLite::Statement info(connection, "SELECT name, \"notnull\" FROM pragma_table_info(?)");
        info.bind(1, entity.name.toStdString());
        QStringList columns;
        QList<bool> required;
        while (info.executeStep()) {
            columns.append(QString::fromUtf8(info.getColumn(0).getText()));
            required.append(info.getColumn(1).getInt() != 0);
        }
        QStringList attributes;
        QList<bool> expectedRequired;
        for (const auto& attribute : entity.attributes) {
            attributes.append(attribute.name);
            expectedRequired.append(!attribute.isOptional);
        }
        // A child entity's table ends with one extra column named by its owner's relationship
        // inverse, and that column may be NULL.
        if (const auto owner = schema.ownerOf(entity.name)) {
            attributes.append(owner->relationship->inverse);
            expectedRequired.append(false);
        }
        EXPECT_EQ(columns, attributes);
        EXPECT_EQ(required, expectedRequired);
    }
}

TEST(StoreContainer, UniqueAttributesDefaultsAndCascadesHold) {
    const auto container = StoreContainer::openInMemory();
    RawRows raw(*container);
    const QVariantMap domain{{QStringLiteral("segmentID"), QStringLiteral("A")},
                             {QStringLiteral("host"), QStringLiteral("a.example")}};
    raw.insert(QStringLiteral("SegmentBrowserDomainEntity"), domain);
    // segmentID is unique in the domain table, so the identical second row is refused.
    EXPECT_THROW(raw.insert(QStringLiteral("SegmentBrowserDomainEntity"), domain),
                 SQLite::Exception);

    // The insert leaves four include flags out, and each must take the default 1.
    raw.execute(QStringLiteral(
        "INSERT INTO ExportSnapshotEntity (id, createdAt, formatRaw, modeRaw, includesTimeOfDay, "
        "includesDescription, includesBillableState, includesRateAndAmount, rangeStartDayID, "
        "rangeStartDate, rangeStartTimeZoneIdentifier, rangeEndDayID, rangeEndDate, "
        "rangeEndTimeZoneIdentifier, totalsActualSeconds, totalsBilledSeconds, "
        "totalsBillableSeconds, totalsNonBillableSeconds, totalsUnpricedLineCount) VALUES ('S', "
        "0, 'csv', 'detailed', 0, 0, 0, 0, 'd', 0, 'UTC', 'd', 0, 'UTC', '0', '0', '0', '0', 0)"));
    const auto snapshot = raw.rows(QStringLiteral("ExportSnapshotEntity")).first();
    for (const char* flag :
         {"includesDate", "includesClient", "includesProject", "includesDuration"})
        EXPECT_EQ(snapshot.value(QString::fromLatin1(flag)).toLongLong(), 1) << flag;

    raw.execute(QStringLiteral(
        "INSERT INTO ExportDayRevisionEntity (position, dayID, dayStart, timeZoneIdentifier, "
        "revision, snapshot) VALUES (0, 'd', 0, 'UTC', 'r', 'S')"));
    // A day revision must refer to an existing snapshot, so the one pointing at missing is
    // refused.
    EXPECT_THROW(raw.execute(QStringLiteral(
                     "INSERT INTO ExportDayRevisionEntity (position, dayID, dayStart, "
                     "timeZoneIdentifier, revision, snapshot) VALUES (1, 'd', 0, 'UTC', 'r', "
                     "'missing')")),
                 SQLite::Exception);
    // Deleting the snapshot cascades to its day revisions.
    raw.execute(QStringLiteral("DELETE FROM ExportSnapshotEntity WHERE id = 'S'"));
    EXPECT_EQ(raw.count(QStringLiteral("ExportDayRevisionEntity")), 0);
}

TEST(StoreContainer, InMemoryStoreIsSharedByItsConnectionsAndEndsWithIt) {
    auto container = StoreContainer::openInMemory();
    EXPECT_TRUE(container->isInMemory());
    const QString location = container->location();
    // The location is a URI for SQLite's memdb VFS, so every connection that opens it reaches the
    // same database.
    EXPECT_TRUE(location.startsWith(QStringLiteral("file:/marrowby-")));
    EXPECT_TRUE(location.endsWith(QStringLiteral("?vfs=memdb")));
    {
        RawRows writer(*container);
        RawRows reader(*container);
        writer.insert(QStringLiteral("BillingRoundingEntity"),
                      {{QStringLiteral("key"), QStringLiteral("billing-rounding")}});
        EXPECT_EQ(reader.count(QStringLiteral("BillingRoundingEntity")), 1);
    }
    // Each in-memory container gets its own name, so two containers never share rows.
    EXPECT_NE(StoreContainer::openInMemory()->location(), location);
    container.reset();
    // A new store with the old name starts empty: nothing outlived the container.
    SQLite::Database reopened(location.toStdString(),
                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI);
    // user_version 0 shows the schema did not survive once the container was released.
    EXPECT_EQ(storedSchemaVersion(reopened), 0);
}

TEST(StoreContainer, SegmentOnDiskReadsBackAfterReopening) {
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
    const auto segment = sampleSegment();
    {
        auto container = StoreContainer::openFile(file);
        PersistentActivitySegmentRepository repository(container);
        awaitTask(repository.saveSegments({segment}));
        // The -wal file beside the store shows the on-disk store runs in write-ahead logging mode.
        EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal")));
    }
    auto container = StoreContainer::openFile(file);
    PersistentActivitySegmentRepository repository(container);
    EXPECT_EQ(awaitTask(repository.segments(DateInterval{segment.start, segment.end})),
              QList<ActivitySegment>{segment});
    auto connection = container->openConnection();
    EXPECT_EQ(connection->execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(connection->execAndGet("PRAGMA foreign_keys").getInt(), 1);
    EXPECT_EQ(storedSchemaVersion(*connection), 9);
}

TEST(StoreContainer, OnlyConnectionsThatAskForItCommitWithoutWaitingForTheDisk) {
    QTemporaryDir directory;
    auto container = StoreContainer::openFile(directory.filePath(QStringLiteral("Marrowby.store")));
    // SQLite's FULL (2) syncs the log at every commit; NORMAL (1) at checkpoints only.
    EXPECT_EQ(container->openConnection()->execAndGet("PRAGMA synchronous").getInt(), 2);
    auto written = container->openConnection(StoreContainer::CommitWait::written);
    // Only this connection relaxes syncing; it keeps write-ahead logging.
    EXPECT_EQ(written->execAndGet("PRAGMA synchronous").getInt(), 1);
    EXPECT_EQ(written->execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST(StoreContainer, StoresOfAnotherShapeAreRefusedAndLeftAsTheyWere) {
    struct Case {
        const char* name;
        const char* setup;
        int version;
    };
    // A newer version; an older version with a table; and a foreign database that has user_version
    // 0 but already holds a table.
    for (const auto& c : {Case{"newer version", "PRAGMA user_version = 10", 10},
                          Case{"older version",
                               "CREATE TABLE ActivitySegmentEntity (id TEXT); PRAGMA "
                               "user_version = 1",
                               1},
                          Case{"foreign database", "CREATE TABLE notes (text TEXT)", 0}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
        {
            SQLite::Database foreign(file.toStdString(),
                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            foreign.exec(c.setup);
        }
        try {
            StoreContainer::openFile(file);
            ADD_FAILURE() << "the store was opened";
        } catch (const UnsupportedSchemaError& error) {
            // The refusal reports the version it found in the file.
            EXPECT_EQ(error.storedVersion(), c.version);
        }
        // Reopened after the refusal: the version is unchanged and no store table was created, so
        // opening neither migrated nor set up the file.
        SQLite::Database check(file.toStdString());
        EXPECT_EQ(storedSchemaVersion(check), c.version);
        EXPECT_EQ(check
                      .execAndGet("SELECT count(*) FROM sqlite_schema WHERE name = "
                                  "'BillingRoundingEntity'")
                      .getInt(),
                  0);
    }
}

TEST(StoreContainer, AFolderInPlaceOfTheFileIsRefused) {
    QTemporaryDir directory;
    try {
        // The path names an existing directory, which must be reported as folderInPlace.
        StoreContainer::openFile(directory.path());
        ADD_FAILURE() << "the store was opened";
    } catch (const StoreOpenError& error) {
        EXPECT_EQ(error.problem(), StoreOpenError::Problem::folderInPlace);
    }
}

TEST(StoreContainer, ApplicationStoreHonoursTheOverrideDirectory) {
    QTemporaryDir directory;
    const QString storeDirectory = directory.filePath(QStringLiteral("custom"));
    // The override variable is saved and restored right after the container is made, so later
    // tests in the process do not inherit it.
    const QByteArray previous = qgetenv("BREVANTILE_STORE_DIRECTORY");
    qputenv("BREVANTILE_STORE_DIRECTORY", storeDirectory.toUtf8());
    const auto container = StoreContainer::makeModelContainer(false);
    if (previous.isNull())
        qunsetenv("BREVANTILE_STORE_DIRECTORY");
    else
        qputenv("BREVANTILE_STORE_DIRECTORY", previous);
    EXPECT_FALSE(container->isInMemory());
    // The store file is created inside the override directory, which did not exist before.
    EXPECT_EQ(container->location(), storeDirectory + QStringLiteral("/Marrowby.store"));
    EXPECT_TRUE(QFileInfo::exists(container->location()));
    // Passing true gives an in-memory store regardless of the override.
    EXPECT_TRUE(StoreContainer::makeModelContainer(true)->isInMemory());
}

// Two repositories on one container each save 20 batches of 25 segments; every save task is
// created before any is awaited. All 20 × 2 × 25 = 1000 rows must be stored, with no save refused,
// both in memory and on disk.
TEST(StoreContainer, TwoStoreObjectsWriteAtTheSameTimeWithoutRefusals) {
    for (const bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "on disk" : "in memory");
        QTemporaryDir directory;
        const auto container =
            onDisk ? StoreContainer::openFile(directory.filePath(QStringLiteral("Marrowby.store")))
                   : StoreContainer::openInMemory();
        PersistentActivitySegmentRepository first(container);
        PersistentActivitySegmentRepository second(container);
        std::vector<QCoro::Task<void>> saves;
        for (int batch = 0; batch < 20; ++batch) {
            for (auto* repository : {&first, &second}) {
                QList<ActivitySegment> segments;
                for (int i = 0; i < 25; ++i) {
                    auto s = sampleSegment();
                    s.id = QUuid::createUuid();
                    segments.append(s);
                }
                saves.push_back(repository->saveSegments(segments));
            }
        }
        for (auto& save : saves)
            awaitTask(std::move(save));
        RawRows raw(*container);
        EXPECT_EQ(raw.count(QStringLiteral("ActivitySegmentEntity")), 1000);
    }
}
