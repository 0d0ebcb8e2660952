/*
 * Tests the table functions that write an export snapshot with its lines and day revisions, and
 * read snapshots back. They run on an in-memory store container directly, without the asynchronous
 * store. Each test builds a snapshot from fixed values and writes it with
 * export_snapshot_tables::insert. It then reads it back with snapshotsTouching over an interval,
 * or inspects and edits the raw rows. The tests check read-back equality, stored column forms,
 * locale independence, totals derived on reading, position order, lenient parsing, and which field
 * a failed read names. Line rows carry their snapshot's identifier, and both child tables carry a
 * position.
 */
#include "support/RawRows.h"

#include "domain/TextFormats.h"
#include "store/ExportSnapshotTables.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Names of the parent table and the two child tables, as queried through raw rows and raw SQL.
const QString kSnapshotTable = QStringLiteral("ExportSnapshotEntity");
const QString kLineTable = QStringLiteral("ExportLineEntity");
const QString kDayTable = QStringLiteral("ExportDayRevisionEntity");

Decimal decimal(const char* text) {
    return *Decimal::fromPlainText(QString::fromLatin1(text));
}

const QString kZone = QStringLiteral("Europe/Berlin");

// The day starting `index` days after a fixed midnight (winter time, so days are 24 hours).
LocalDay day(int index) {
    // Adding 86'400 per index matches the day length only because, by the comment above, the whole
    // range lies in winter time.
    return LocalDay{Instant(789'519'600.0 + index * 86'400.0), kZone};
}

// Builds one worked line from 9:00 to 10:30 on the given day. The rate of 87.50 is set only when
// an amount is given, so an unpriced line has neither a rate nor an amount.
ExportLine line(int dayIndex, bool billable, std::optional<Decimal> amount,
                std::optional<QString> currency) {
    const LocalDay d = day(dayIndex);
    ExportLine l;
    l.dayID = d.id();
    l.dayStart = d.start;
    l.timeZoneIdentifier = kZone;
    // 9 * 3600 = 32400 and 10.5 * 3600 = 37800 seconds after midnight; the difference of 5400
    // matches actualSeconds.
    l.start = Instant(d.start.secondsSinceReferenceDate + 9 * 3600);
    l.end = Instant(d.start.secondsSinceReferenceDate + 10.5 * 3600);
    l.clientName = QStringLiteral("Acme");
    l.projectName = QStringLiteral("Website");
    l.description = QStringLiteral("Layout review");
    l.actualSeconds = Decimal(5400);
    l.billedSeconds = Decimal(5400);
    l.isBillable = billable;
    if (amount)
        l.hourlyRate = decimal("87.50");
    l.amount = amount;
    l.currencyCode = currency;
    l.rounding = RoundingPolicy::upToNextFifteenMinutes;
    return l;
}

// The default argument is evaluated on each call, so each snapshot gets a new identifier unless
// one is passed.
ExportSnapshot snapshot(QUuid id = QUuid::createUuid()) {
    ExportSnapshot s;
    s.id = id;
    s.createdAt = Instant(790'000'000.25);
    s.format = ExportFormat::timesheetPDF;
    s.mode = ExportMode::summarized;
    s.fields = ExportFieldSet{true, false, true, true, false, true, false, true};
    s.rangeStart = day(0);
    s.rangeEnd = day(2);
    s.clientFilterID = QUuid::createUuid();
    s.clientFilterName = QStringLiteral("Acme");
    // Two billable priced lines (131.25 and 0.10) and one non-billable unpriced line; the totals
    // below follow from these three.
    s.lines = {line(0, true, decimal("131.25"), QStringLiteral("EUR")),
               line(1, false, std::nullopt, std::nullopt),
               line(2, true, decimal("0.10"), QStringLiteral("EUR"))};
    s.days = {ExportDayRevision{day(0).id(), day(0).start, kZone, QStringLiteral("rev-a")},
              ExportDayRevision{day(1).id(), day(1).start, kZone, QStringLiteral("rev-b")},
              ExportDayRevision{day(2).id(), day(2).start, kZone, QStringLiteral("rev-c")}};
    // 3 × 5400 = 16200 seconds in all, of which 2 × 5400 = 10800 are billable and 5400 are not.
    // 131.25 + 0.10 = 131.35.
    s.totals.actualSeconds = Decimal(16200);
    // Written with trailing zeros so that the column-form test can check it is stored as "16200".
    s.totals.billedSeconds = decimal("16200.00");
    s.totals.billableBilledSeconds = Decimal(10800);
    s.totals.nonBillableBilledSeconds = Decimal(5400);
    s.totals.amount = decimal("131.35");
    s.totals.knownAmount = decimal("131.35");
    s.totals.currencyCode = QStringLiteral("EUR");
    s.totals.unpricedLineCount = 0;
    return s;
}

class ExportSnapshotRecords : public ::testing::Test {
protected:
    // Each test gets its own in-memory container. `raw` must be declared after it because it is
    // built from the container and supplies the connection that the table functions use.
    std::shared_ptr<StoreContainer> container = StoreContainer::openInMemory();
    RawRows raw{*container};

    void store(const ExportSnapshot& s) { export_snapshot_tables::insert(raw.connection(), s); }
    // The interval from 0 to 2'000'000'000 spans every instant used here, so every stored snapshot
    // is selected.
    QList<ExportSnapshot> readAll() {
        return export_snapshot_tables::snapshotsTouching(
            raw.connection(), DateInterval{Instant(0), Instant(2'000'000'000)});
    }
    ExportSnapshot readOnly() {
        const auto all = readAll();
        EXPECT_EQ(all.size(), 1);
        return all.value(0);
    }
};

} // namespace

TEST_F(ExportSnapshotRecords, SnapshotReadsBackAsRecorded) {
    const auto recorded = snapshot();
    store(recorded);
    EXPECT_EQ(readOnly(), recorded);
}

// Enums are stored as texts, decimals in their shortest plain form ("16200.00" → "16200", "87.50"
// → "87.5", "0.10" → "0.1"), and absent values as empty columns. Child positions follow list order
// from 0.
TEST_F(ExportSnapshotRecords, SnapshotIsStoredInTheAgreedColumnForms) {
    auto recorded = snapshot();
    recorded.totals.billedSeconds = decimal("16200.00");
    store(recorded);

    const auto row = raw.rows(kSnapshotTable).value(0);
    EXPECT_EQ(row.value(QStringLiteral("id")).toString(), uuidText(recorded.id));
    EXPECT_EQ(row.value(QStringLiteral("formatRaw")).toString(), QStringLiteral("timesheet-pdf"));
    EXPECT_EQ(row.value(QStringLiteral("modeRaw")).toString(), QStringLiteral("summarized"));
    EXPECT_EQ(row.value(QStringLiteral("rangeStartDayID")).toString(), day(0).id());
    EXPECT_EQ(row.value(QStringLiteral("rangeEndDate")).toDouble(),
              day(2).start.secondsSinceReferenceDate);
    EXPECT_EQ(row.value(QStringLiteral("clientFilterID")).toString(),
              uuidText(*recorded.clientFilterID));
    EXPECT_FALSE(row.value(QStringLiteral("projectFilterID")).isValid());
    EXPECT_EQ(row.value(QStringLiteral("totalsBilledSeconds")).toString(), QStringLiteral("16200"));
    EXPECT_EQ(row.value(QStringLiteral("totalsAmount")).toString(), QStringLiteral("131.35"));

    const auto lines = raw.rows(kLineTable, QStringLiteral("position"));
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].value(QStringLiteral("position")).toLongLong(), i);
        EXPECT_EQ(lines[i].value(QStringLiteral("snapshot")).toString(), uuidText(recorded.id));
    }
    EXPECT_EQ(lines[0].value(QStringLiteral("hourlyRate")).toString(), QStringLiteral("87.5"));
    EXPECT_EQ(lines[2].value(QStringLiteral("amount")).toString(), QStringLiteral("0.1"));
    EXPECT_FALSE(lines[1].value(QStringLiteral("amount")).isValid());
    EXPECT_EQ(lines[0].value(QStringLiteral("roundingRaw")).toString(),
              QStringLiteral("up-to-next-15m"));
    EXPECT_EQ(
        raw.rows(kDayTable, QStringLiteral("position")).value(2).value(QStringLiteral("revision")),
        QStringLiteral("rev-c"));
}

TEST_F(ExportSnapshotRecords, DecimalsOfEveryShapeReadBackEqualInAnyLocale) {
    // Writes under a German default locale and reads under a US one; decimal text must not depend
    // on either. The negative amount and the 38-digit fraction must also survive exactly.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto recorded = snapshot();
    recorded.lines = {
        line(0, true, decimal("1234567.891"), QStringLiteral("EUR")),
        line(0, true, decimal("-12.5"), QStringLiteral("EUR")),
        line(0, true, decimal("0.00000000000000000000000000000000000001"), QStringLiteral("EUR"))};
    // All three lines are billable and priced, so the known amount the read derives is their sum;
    // it is set here so the whole snapshot compares equal.
    recorded.totals.knownAmount = recorded.lines[0].amount.value() +
                                  recorded.lines[1].amount.value() +
                                  recorded.lines[2].amount.value();
    store(recorded);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(
        raw.rows(kLineTable, QStringLiteral("position")).value(0).value(QStringLiteral("amount")),
        QStringLiteral("1234567.891"));
    EXPECT_EQ(readOnly(), recorded);
}

// The read ignores the stored known amount and recomputes it from billable lines that have an
// amount. For 10.00 billable, unpriced billable and 5.00 non-billable it gives 10; with no
// billable priced line it gives none rather than zero.
TEST_F(ExportSnapshotRecords, KnownAmountIsSummedFromBillableLinesWithAnAmount) {
    struct Case {
        const char* name;
        QList<ExportLine> lines;
        std::optional<Decimal> knownAmount;
    };
    const QList<Case> cases{
        {"billable priced, billable unpriced, non-billable priced",
         {line(0, true, decimal("10.00"), QStringLiteral("EUR")),
          line(0, true, std::nullopt, std::nullopt),
          line(1, false, decimal("5.00"), QStringLiteral("EUR"))},
         decimal("10")},
        {"no billable line with an amount",
         {line(0, false, decimal("5.00"), QStringLiteral("EUR")),
          line(0, true, std::nullopt, std::nullopt)},
         std::nullopt},
        {"no lines", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorded = snapshot();
        recorded.lines = c.lines;
        // Whatever the export computed is not what is read back.
        recorded.totals.knownAmount = decimal("999");
        store(recorded);
        // Snapshots from earlier cases stay in the table and also touch this interval, so the
        // current one is found by identifier.
        const auto read = export_snapshot_tables::snapshotsTouching(
            raw.connection(), DateInterval{day(0).start, day(1).start});
        const auto found = std::find_if(read.begin(), read.end(),
                                        [&](const auto& s) { return s.id == recorded.id; });
        ASSERT_NE(found, read.end());
        EXPECT_EQ(found->totals.knownAmount, c.knownAmount);
    }
}

// When the totals carry no currency, the read takes the first line's currency and never scans
// later lines.
TEST_F(ExportSnapshotRecords, MissingCurrencyIsTakenFromTheFirstLineOnly) {
    struct Case {
        const char* name;
        QList<ExportLine> lines;
        std::optional<QString> currency;
    };
    const QList<Case> cases{
        {"first line has one",
         {line(0, true, decimal("1"), QStringLiteral("CHF")),
          line(0, true, decimal("1"), QStringLiteral("EUR"))},
         QStringLiteral("CHF")},
        {"only a later line has one",
         {line(0, false, std::nullopt, std::nullopt),
          line(0, true, decimal("1"), QStringLiteral("EUR"))},
         std::nullopt},
        {"no lines", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the snapshot row also removes its lines: afterwards the line count equals only
        // the current case's line count.
        raw.execute(QStringLiteral("DELETE FROM ExportSnapshotEntity"));
        auto recorded = snapshot();
        recorded.totals.currencyCode.reset();
        recorded.lines = c.lines;
        store(recorded);
        EXPECT_EQ(readOnly().totals.currencyCode, c.currency);
        EXPECT_EQ(raw.count(kLineTable), c.lines.size());
    }
}

// With no lines, the derived known amount is absent as well, and no child rows are written.
TEST_F(ExportSnapshotRecords, SnapshotWithoutLinesOrDaysReadsBackEmpty) {
    auto recorded = snapshot();
    recorded.lines.clear();
    recorded.days.clear();
    recorded.totals.amount.reset();
    store(recorded);
    const auto read = readOnly();
    EXPECT_TRUE(read.lines.isEmpty());
    EXPECT_TRUE(read.days.isEmpty());
    EXPECT_FALSE(read.totals.knownAmount.has_value());
    EXPECT_FALSE(read.totals.amount.has_value());
    EXPECT_EQ(raw.count(kLineTable), 0);
    EXPECT_EQ(raw.count(kDayTable), 0);
}

TEST_F(ExportSnapshotRecords, ChildrenComeBackInPositionOrder) {
    const auto recorded = snapshot();
    store(recorded);
    // Renumber the stored rows 2, 0, 1: the reading follows the positions, not the insertion.
    for (const auto& table : {kLineTable, kDayTable})
        raw.execute(QStringLiteral("UPDATE \"%1\" SET position = CASE position WHEN 0 THEN 2 "
                                   "WHEN 1 THEN 0 ELSE 1 END")
                        .arg(table));
    // Lines and days come back in the order of their stored positions, not their insertion order.
    const auto read = readOnly();
    EXPECT_EQ(read.lines,
              (QList<ExportLine>{recorded.lines[1], recorded.lines[2], recorded.lines[0]}));
    EXPECT_EQ(read.days,
              (QList<ExportDayRevision>{recorded.days[1], recorded.days[2], recorded.days[0]}));
}

TEST_F(ExportSnapshotRecords, StoredTextsAreReadLenientlyWhereNothingIsChecked) {
    auto recorded = snapshot();
    recorded.lines = {line(0, true, decimal("10"), QStringLiteral("EUR"))};
    // An end before its start and a zone that names none are exported facts, kept as they are.
    recorded.lines[0].end = Instant(recorded.lines[0].start.secondsSinceReferenceDate - 60);
    recorded.lines[0].timeZoneIdentifier = QStringLiteral("Nowhere/Atlantis");
    recorded.totals.knownAmount = decimal("10");
    store(recorded);
    // Surrounding whitespace and line breaks in decimal columns are tolerated: ' 3600\n' reads as
    // 3600 and ' 10\r\n' as 10.
    raw.execute(QStringLiteral("UPDATE ExportSnapshotEntity SET totalsActualSeconds = ' 3600\n', "
                               "rangeStartDayID = 'Asia/Tokyo#1.0'"));
    raw.execute(QStringLiteral("UPDATE ExportLineEntity SET amount = ' 10\r\n'"));
    const auto read = readOnly();
    EXPECT_EQ(read.totals.actualSeconds, Decimal(3600));
    // Overwriting rangeStartDayID with another zone's text neither fails the read nor changes the
    // range start that is read back.
    EXPECT_EQ(read.rangeStart, recorded.rangeStart);
    EXPECT_EQ(read.lines, recorded.lines);
}

// Each case damages one freshly stored snapshot through raw SQL and expects the read to throw
// PersistenceError naming the first field that fails. The cases fix the order of the checks:
// format before mode, the duration totals before the total amount, line rounding before line
// durations, and lines before the snapshot's total amount. Texts must match exactly in case; empty
// text, "NaN" and "1,5" are refused.
TEST_F(ExportSnapshotRecords, UnreadableRowsFailTheReadWithTheirField) {
    struct Case {
        const char* name;
        QString snapshotChanges; // SET clause of the snapshot row, if any
        QString lineChanges;     // SET clause of the first line row, if any
        const char* field;
        bool reportsSnapshotID;
    };
    const QList<Case> cases{
        {"format in another case",
         QStringLiteral("formatRaw = 'Detailed-CSV'"),
         {},
         "exportSnapshot.format",
         true},
        {"format and mode unreadable",
         QStringLiteral("formatRaw = 'csv', modeRaw = ''"),
         {},
         "exportSnapshot.format",
         true},
        {"empty mode", QStringLiteral("modeRaw = ''"), {}, "exportSnapshot.mode", true},
        {"billed total holds letters, amount unreadable too",
         QStringLiteral("totalsBilledSeconds = 'abc', totalsAmount = 'x'"),
         {},
         "exportSnapshot.totals",
         true},
        {"non-billable total NaN",
         QStringLiteral("totalsNonBillableSeconds = 'NaN'"),
         {},
         "exportSnapshot.totals",
         true},
        {"empty amount",
         QStringLiteral("totalsAmount = ''"),
         {},
         "exportSnapshot.totalsAmount",
         true},
        {"client filter is no identifier",
         QStringLiteral("clientFilterID = 'acme'"),
         {},
         "exportSnapshot.clientFilterID",
         true},
        {"line rounding before durations",
         {},
         QStringLiteral("roundingRaw = 'Exact', actualSeconds = 'x'"),
         "exportLine.rounding",
         false},
        {"billed duration unreadable",
         {},
         QStringLiteral("billedSeconds = '1,5'"),
         "exportLine.duration",
         false},
        {"empty line rate", {}, QStringLiteral("hourlyRate = ''"), "exportLine.hourlyRate", false},
        {"empty line amount", {}, QStringLiteral("amount = ''"), "exportLine.amount", false},
        {"lines are read before the amount", QStringLiteral("totalsAmount = 'x'"),
         QStringLiteral("amount = 'x'"), "exportLine.amount", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the snapshot table clears the children too, so only this case's rows are
        // present.
        raw.execute(QStringLiteral("DELETE FROM ExportSnapshotEntity"));
        const auto recorded = snapshot();
        store(recorded);
        if (!c.snapshotChanges.isEmpty())
            raw.execute(QStringLiteral("UPDATE ExportSnapshotEntity SET ") + c.snapshotChanges);
        if (!c.lineChanges.isEmpty())
            raw.execute(QStringLiteral("UPDATE ExportLineEntity SET ") + c.lineChanges +
                        QStringLiteral(" WHERE position = 0"));
        try {
            readAll();
            // Reaching this line means the damaged row was accepted, which fails the case.
            ADD_FAILURE() << "the snapshot was read";
        } catch (const PersistenceError& error) {
            EXPECT_EQ(error.field(), QString::fromLatin1(c.field));
            // A line has no identifier of its own; its failure carries a new one.
            if (c.reportsSnapshotID)
                EXPECT_EQ(error.id(), recorded.id);
            else
                EXPECT_NE(error.id(), recorded.id);
        }
    }
}
