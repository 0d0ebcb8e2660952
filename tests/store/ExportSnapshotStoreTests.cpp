/*
 * Tests the asynchronous store's recording and listing of export snapshots. A recording writes one
 * snapshot row, plus one line row and one day-revision row per exported day. A listing returns the
 * snapshots whose exported days touch an interval, newest first. The fixture awaits each task and
 * can list either identifiers or whole snapshots. Row counts in the three tables show what
 * duplicate, simultaneous, failed and damaged recordings leave behind.
 */
#include "support/ReviewStoreTesting.h"

#include "domain/TextFormats.h"
#include "store/ExportStoreProblem.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

const QString kSnapshotTable = QStringLiteral("ExportSnapshotEntity");
const QString kLineTable = QStringLiteral("ExportLineEntity");
const QString kDayTable = QStringLiteral("ExportDayRevisionEntity");
const QString kZone = QStringLiteral("Europe/Berlin");

Decimal decimal(const char* text) {
    return *Decimal::fromPlainText(QString::fromLatin1(text));
}

// The start of the day `index` days after a fixed winter midnight (days of 24 hours).
Instant dayStart(int index) {
    return Instant(789'519'600.0 + index * 86'400.0);
}

LocalDay day(int index) {
    return LocalDay{dayStart(index), kZone};
}

// One billable hour from 8:00 to 9:00, with the rate and the amount both set from the given text.
ExportLine line(int dayIndex, const char* amount) {
    ExportLine l;
    l.dayID = day(dayIndex).id();
    l.dayStart = dayStart(dayIndex);
    l.timeZoneIdentifier = kZone;
    l.start = Instant(dayStart(dayIndex).secondsSinceReferenceDate + 8 * 3600);
    l.end = Instant(dayStart(dayIndex).secondsSinceReferenceDate + 9 * 3600);
    l.clientName = QStringLiteral("Acme");
    l.projectName = QStringLiteral("Audit");
    l.actualSeconds = Decimal(3600);
    l.billedSeconds = Decimal(3600);
    l.isBillable = true;
    l.hourlyRate = decimal(amount);
    l.amount = decimal(amount);
    l.currencyCode = QStringLiteral("EUR");
    l.rounding = RoundingPolicy::exact;
    return l;
}

// A snapshot of the days `first` to `last`, one line and one day revision per day.
ExportSnapshot snapshot(int first, int last, double createdAt = 800'000'000.0,
                        QUuid id = QUuid::createUuid()) {
    ExportSnapshot s;
    s.id = id;
    s.createdAt = Instant(createdAt);
    s.format = ExportFormat::detailedCSV;
    s.mode = ExportMode::detailed;
    s.fields = ExportFieldSet{true, true, true, true, true, false, false, true};
    s.rangeStart = day(first);
    s.rangeEnd = day(last);
    // Adds 150 per day: snapshot(3, 5) gets three lines, a total of 450 and 3 × 3600 = 10800
    // seconds.
    Decimal total;
    for (int i = first; i <= last; ++i) {
        s.lines.append(line(i, "150.00"));
        s.days.append(ExportDayRevision{day(i).id(), dayStart(i), kZone,
                                        QStringLiteral("revision-%1").arg(i)});
        total += decimal("150");
    }
    const Decimal seconds(3600 * (last - first + 1));
    s.totals =
        ExportTotals{seconds, seconds, seconds, Decimal(), total, total, QStringLiteral("EUR"), 0};
    return s;
}

class ExportSnapshotStore : public ReviewStoreTest {
protected:
    void record(const ExportSnapshot& s) { awaitTask(store->recordExportSnapshot(s)); }
    QList<ExportSnapshot> listed(Instant start, Instant end) {
        return awaitTask(store->exportSnapshots(DateInterval{start, end}));
    }
    QList<QUuid> listedIDs(Instant start, Instant end) {
        QList<QUuid> ids;
        for (const auto& s : listed(start, end))
            ids.append(s.id);
        return ids;
    }
    // The counts are ordered snapshots, lines, day revisions.
    std::array<qint64, 3> counts() {
        return {raw.count(kSnapshotTable), raw.count(kLineTable), raw.count(kDayTable)};
    }
};

Instant hoursInto(int dayIndex, double hours) {
    return Instant(dayStart(dayIndex).secondsSinceReferenceDate + hours * 3600);
}

} // namespace

TEST_F(ExportSnapshotStore, RecordedSnapshotIsListedAsRecorded) {
    const auto recorded = snapshot(3, 5);
    record(recorded);
    EXPECT_EQ(counts(), (std::array<qint64, 3>{1, 3, 3}));
    EXPECT_EQ(listed(dayStart(0), dayStart(10)), QList<ExportSnapshot>{recorded});
}

TEST_F(ExportSnapshotStore, ListingSelectsSnapshotsWhoseExportedDaysTouchTheInterval) {
    // Exported days 3 to 5: the range runs from the start of day 3 to the start of day 5.
    const auto recorded = snapshot(3, 5);
    record(recorded);
    struct Case {
        const char* name;
        Instant start, end;
        bool listed;
    };
    // Traced through the cases, a snapshot is listed when the interval starts at or before the
    // start of its last day and ends after the start of its first day. An interval that starts at
    // the start of day 5 is listed; one that starts an hour later is not. An interval that ends
    // exactly at the start of day 3 is not listed.
    const QList<Case> cases{
        {"inside", hoursInto(4, 1), hoursInto(4, 2), true},
        {"containing", dayStart(0), dayStart(9), true},
        {"over the first day's start", dayStart(2), hoursInto(3, 1), true},
        {"over the last day's start", hoursInto(4, 12), dayStart(8), true},
        {"starting at the last day's start", dayStart(5), dayStart(6), true},
        {"later in the last day", hoursInto(5, 1), dayStart(6), false},
        {"ending at the first day's start", dayStart(2), dayStart(3), false},
        {"long before", dayStart(0), dayStart(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listedIDs(c.start, c.end), c.listed ? QList<QUuid>{recorded.id} : QList<QUuid>{});
    }
}

TEST_F(ExportSnapshotStore, NewestComesFirstAndEqualTimesByIdentifierTextDescending) {
    // QUuid orders by variant before the digits, the opposite way to these texts.
    const QUuid lowText(QStringLiteral("{1fffffff-0000-0000-c000-000000000000}"));
    const QUuid highText(QStringLiteral("{20000000-0000-0000-8000-000000000000}"));
    ASSERT_LT(uuidText(lowText), uuidText(highText));
    const auto newest = snapshot(1, 1, 900'000'000.0);
    const auto tieLow = snapshot(0, 6, 850'000'000.0, lowText);
    const auto tieHigh = snapshot(2, 3, 850'000'000.0, highText);
    const auto oldest = snapshot(4, 4, 800'000'000.0);
    // Recorded in an order unlike the expected one, so the listing's order must come from the sort
    // itself.
    for (const auto& s : {tieLow, oldest, newest, tieHigh})
        record(s);
    // Sorted by creation time, descending. The tie at 850'000'000 is broken by identifier text,
    // descending, so highText comes before lowText.
    EXPECT_EQ(listedIDs(dayStart(0), dayStart(10)),
              (QList<QUuid>{newest.id, highText, lowText, oldest.id}));
}

TEST_F(ExportSnapshotStore, SecondRecordingOfAnIdentifierIsRefusedAndChangesNothing) {
    const auto first = snapshot(1, 2);
    record(first);
    // Same identifier but different days and time; the refusal depends only on the identifier.
    auto again = snapshot(4, 6, 900'000'000.0, first.id);
    const auto problem = errorOf<ExportStoreProblem>([&] { record(again); });
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, ExportStoreProblem::snapshotIdentityAlreadyExists(first.id));
    // The counts are still those of the first recording, whose two days gave two lines and two
    // revisions.
    EXPECT_EQ(counts(), (std::array<qint64, 3>{1, 2, 2}));
    EXPECT_EQ(listed(dayStart(0), dayStart(10)), QList<ExportSnapshot>{first});
}

TEST_F(ExportSnapshotStore, SimultaneousRecordingsOfOneIdentifierStoreItOnce) {
    const auto s = snapshot(1, 2);
    auto one = store->recordExportSnapshot(s);
    // Both tasks start before either is awaited. The first completes, the second is refused, and
    // only one set of rows exists.
    auto two = store->recordExportSnapshot(s);
    awaitTask(std::move(one));
    EXPECT_THROW(awaitTask(std::move(two)), ExportStoreProblem);
    EXPECT_EQ(counts(), (std::array<qint64, 3>{1, 2, 2}));
}

TEST_F(ExportSnapshotStore, FailedRecordingStoresNothing) {
    const auto s = snapshot(1, 3);
    // The day revisions are inserted last, after the snapshot and its lines.
    refuseWrites(kDayTable);
    EXPECT_THROW(record(s), DatabaseError);
    allowWrites(kDayTable);
    // All zeros: the snapshot and line rows written before the failure are rolled back too.
    EXPECT_EQ(counts(), (std::array<qint64, 3>{0, 0, 0}));
    // Nothing of the failed recording is left to refuse or to carry into a later save.
    record(snapshot(5, 5));
    EXPECT_EQ(counts(), (std::array<qint64, 3>{1, 1, 1}));
    // Recording the same snapshot now succeeds, so its identifier was not kept by the failed
    // attempt.
    record(s);
    EXPECT_EQ(listed(dayStart(1), dayStart(2)), QList<ExportSnapshot>{s});
}

TEST_F(ExportSnapshotStore, UnreadableSnapshotFailsOnlyTheListingsThatSelectIt) {
    const auto damaged = snapshot(1, 1);
    const auto sound = snapshot(5, 5);
    record(damaged);
    record(sound);
    // 'Detailed' differs in case from the stored mode text, so reading this row fails on its mode.
    raw.execute(
        QStringLiteral("UPDATE ExportSnapshotEntity SET modeRaw = 'Detailed' WHERE id = '%1'")
            .arg(uuidText(damaged.id)));
    const auto error = errorOf<PersistenceError>([&] { listed(dayStart(0), dayStart(9)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, PersistenceError::unreadableRecord(damaged.id,
                                                         QStringLiteral("exportSnapshot.mode")));
    // This interval selects only the sound snapshot on day 5, so the damaged row does not affect
    // this listing.
    EXPECT_EQ(listed(dayStart(4), dayStart(9)), QList<ExportSnapshot>{sound});
}
