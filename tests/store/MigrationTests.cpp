/*
 * Checks that opening a store file through StoreContainer::openFile brings a store of any earlier
 * schema version up to version 9. It also checks that every stored value is kept and that a file
 * it cannot open is refused byte for byte unchanged. Helpers build one set of representative rows
 * per entity in the current column shape. writeRepresentativeStore writes the part a given version
 * has through StoreAtVersion and returns the rows each table must hold after opening. rowTexts
 * turns both sides into sorted text, so the comparison ignores row order and shows the stored type
 * of each value. The later tests read the migrated rows back through the segment repository,
 * PersistentReviewStore and the billing and export table readers.
 */
#include "support/AwaitTask.h"
#include "support/RawRows.h"
#include "support/StoreAtVersion.h"

#include "store/BillingTables.h"
#include "store/ExportSnapshotTables.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "store/schema/BrevantileMigrationPlan.h"
#include "store/schema/BrevantileSchemaV9.h"
#include "store/schema/SchemaMigrationError.h"
#include "store/schema/SchemaSetup.h"
#include "store/schema/SchemaSql.h"
#include "store/schema/StoreShape.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Fixed ids let a row of one table name a row of another, such as a review naming its segment, a
// slice naming its item or an export line naming its snapshot, and let later checks find each row
// again by id.
const QString kSegmentA = QStringLiteral("0B5B3C1E-6C2D-4F61-9D2E-1A0E5E7C9A01");
const QString kSegmentB = QStringLiteral("0B5B3C1E-6C2D-4F61-9D2E-1A0E5E7C9A02");
const QString kClientA = QStringLiteral("1C000000-0000-4000-8000-000000000001");
const QString kClientB = QStringLiteral("1C000000-0000-4000-8000-000000000002");
const QString kProjectA = QStringLiteral("2D000000-0000-4000-8000-000000000001");
const QString kProjectOfNoClient = QStringLiteral("2D000000-0000-4000-8000-000000000002");
const QString kRuleA = QStringLiteral("3E000000-0000-4000-8000-000000000001");
const QString kRuleB = QStringLiteral("3E000000-0000-4000-8000-000000000002");
const QString kExclusion = QStringLiteral("3E000000-0000-4000-8000-000000000003");
const QString kItemObserved = QStringLiteral("4F000000-0000-4000-8000-000000000001");
const QString kItemManual = QStringLiteral("4F000000-0000-4000-8000-000000000002");
const QString kSnapshot = QStringLiteral("5A000000-0000-4000-8000-000000000001");

// A default QVariant is invalid, and valueText prints it as NULL, so it marks a column that is
// stored with no value.
const QVariant null;

// An observed application segment whose start and end carry fractions (820000000.25 to
// 820003600.5, one hour and a quarter second), with a non-ASCII window title, so exact real values
// and UTF-8 text must survive migration.
ActivitySegment segmentA() {
    ActivitySegment s;
    s.id = QUuid::fromString(kSegmentA);
    s.start = Instant(820'000'000.25);
    s.end = Instant(820'003'600.5);
    s.application = ApplicationIdentity{QStringLiteral("org.kde.kate"), QStringLiteral("Kate")};
    s.context = FocusedContext::windowTitle(QStringLiteral("Rechnung März.odt"));
    s.evidence = ContextEvidence::applicationAndWindow;
    s.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600};
    return s;
}

// A gap: no application, no context, a gap reason.
ActivitySegment segmentB() {
    ActivitySegment s;
    s.id = QUuid::fromString(kSegmentB);
    // Starts exactly where segmentA ends, so the two abut; it lasts 820007200.0 - 820003600.5 =
    // 3599.5 seconds.
    s.start = Instant(820'003'600.5);
    s.end = Instant(820'007'200.0);
    s.kind = ActivityKind::gap;
    s.gapReason = GapReason::systemSleep;
    s.origin = SegmentOrigin::observed;
    s.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600};
    return s;
}

// One ExportSnapshotEntity row in the current column set; seconds and money are held as text such
// as "3600.25" and "87.5", and the flags mix true and false so that a flag replaced by a default
// is told apart from a kept one.
QVariantMap snapshotRow() {
    return {{QStringLiteral("id"), kSnapshot},
            {QStringLiteral("createdAt"), 820'100'000.75},
            {QStringLiteral("formatRaw"), QStringLiteral("detailed-csv")},
            {QStringLiteral("modeRaw"), QStringLiteral("detailed")},
            // Only stores of version 7 and later hold these; they keep false where it was set.
            {QStringLiteral("includesDate"), false},
            {QStringLiteral("includesClient"), true},
            {QStringLiteral("includesProject"), false},
            {QStringLiteral("includesDuration"), false},
            {QStringLiteral("includesTimeOfDay"), true},
            {QStringLiteral("includesDescription"), false},
            {QStringLiteral("includesBillableState"), true},
            {QStringLiteral("includesRateAndAmount"), false},
            {QStringLiteral("rangeStartDayID"), QStringLiteral("Europe/Berlin#819932400.0")},
            {QStringLiteral("rangeStartDate"), 819'932'400.0},
            {QStringLiteral("rangeStartTimeZoneIdentifier"), QStringLiteral("Europe/Berlin")},
            {QStringLiteral("rangeEndDayID"), QStringLiteral("Europe/Berlin#820018800.0")},
            {QStringLiteral("rangeEndDate"), 820'018'800.0},
            {QStringLiteral("rangeEndTimeZoneIdentifier"), QStringLiteral("Europe/Berlin")},
            {QStringLiteral("clientFilterID"), kClientA},
            {QStringLiteral("clientFilterName"), QStringLiteral("Northwind")},
            {QStringLiteral("projectFilterID"), null},
            {QStringLiteral("projectFilterName"), null},
            {QStringLiteral("currencyCode"), QStringLiteral("EUR")},
            {QStringLiteral("totalsActualSeconds"), QStringLiteral("3600.25")},
            {QStringLiteral("totalsBilledSeconds"), QStringLiteral("3600")},
            {QStringLiteral("totalsBillableSeconds"), QStringLiteral("3600")},
            {QStringLiteral("totalsNonBillableSeconds"), QStringLiteral("0")},
            {QStringLiteral("totalsAmount"), QStringLiteral("87.5")},
            {QStringLiteral("totalsUnpricedLineCount"), 0}};
}

// An export line of kSnapshot; only `position` varies, so two lines with positions 0 and 1 are
// otherwise identical rows that must both survive.
QVariantMap exportLineRow(qint64 position) {
    return {{QStringLiteral("position"), position},
            {QStringLiteral("dayID"), QStringLiteral("Europe/Berlin#819932400.0")},
            {QStringLiteral("dayStart"), 819'932'400.0},
            {QStringLiteral("timeZoneIdentifier"), QStringLiteral("Europe/Berlin")},
            {QStringLiteral("start"), 820'000'000.25},
            {QStringLiteral("end"), 820'003'600.5},
            {QStringLiteral("clientName"), QStringLiteral("Northwind")},
            {QStringLiteral("projectName"), QStringLiteral("Website")},
            {QStringLiteral("itemDescription"), null},
            {QStringLiteral("actualSeconds"), QStringLiteral("3600.25")},
            {QStringLiteral("billedSeconds"), QStringLiteral("3600")},
            {QStringLiteral("isBillable"), true},
            {QStringLiteral("hourlyRate"), QStringLiteral("87.5")},
            {QStringLiteral("amount"), QStringLiteral("87.5")},
            {QStringLiteral("currencyCode"), QStringLiteral("EUR")},
            {QStringLiteral("roundingRaw"), QStringLiteral("exact")},
            {QStringLiteral("snapshot"), kSnapshot}};
}

// A slice of segment A given to the observed work item; callers choose start and end so that two
// slices split the segment.
QVariantMap sliceRow(double start, double end) {
    return {{QStringLiteral("segmentID"), kSegmentA},
            {QStringLiteral("start"), start},
            {QStringLiteral("end"), end},
            {QStringLiteral("item"), kItemObserved}};
}

// Rows of every entity up to version 8, written in the current shape; a store of an earlier
// version gets those of its entities, limited to its columns.
QMultiHash<QString, QVariantMap> representativeRows() {
    // A multi-hash keyed by entity name, so one entity can hold several rows; the order values()
    // gives them in does not matter, because rowTexts sorts.
    QMultiHash<QString, QVariantMap> rows;
    // Takes the row by value and moves it in, so the brace-initialised maps below are not copied
    // again.
    auto add = [&](const char* entity, QVariantMap row) {
        rows.insert(QString::fromLatin1(entity), std::move(row));
    };
    // Both segments go in as the rows the store keeps for them, one observed application segment
    // and one gap.
    add("ActivitySegmentEntity", RawRows::segmentRow(segmentA()));
    add("ActivitySegmentEntity", RawRows::segmentRow(segmentB()));
    // One active client and one archived client with a non-ASCII name, so both the flag and UTF-8
    // text must read back.
    add("ClientEntity",
        {{"id", kClientA}, {"name", QStringLiteral("Northwind")}, {"isArchived", false}});
    add("ClientEntity",
        {{"id", kClientB}, {"name", QStringLiteral("Ölwerk")}, {"isArchived", true}});
    // A project of client A that is billable by default; PersistentReviewStore must return it
    // field for field.
    add("ProjectEntity", {{"id", kProjectA},
                          {"clientID", kClientA},
                          {"name", QStringLiteral("Website")},
                          {"defaultBillable", true},
                          {"isArchived", false}});
    // The schema joins no entities: a project may name a client that is not stored.
    add("ProjectEntity", {{"id", kProjectOfNoClient},
                          {"clientID", QStringLiteral("1C000000-0000-4000-8000-0000000000FF")},
                          {"name", QStringLiteral("Orphan")},
                          {"defaultBillable", false},
                          {"isArchived", true}});
    // Rule A is enabled, has priority 3, matches on an application and has no billable override;
    // from version 6 on, RuleBrowserDomainEntity also gives it a browser domain.
    add("AttributionRuleEntity", {{"id", kRuleA},
                                  {"isEnabled", true},
                                  {"priority", 3},
                                  {"applicationBundleIdentifier", QStringLiteral("org.kde.kate")},
                                  {"titleContains", null},
                                  {"clientID", kClientA},
                                  {"projectID", kProjectA},
                                  {"billableOverride", null}});
    // Rule B is disabled, has a negative priority, matches on title text and overrides billing to
    // false, so a stored false must read as false and not as absent.
    add("AttributionRuleEntity", {{"id", kRuleB},
                                  {"isEnabled", false},
                                  {"priority", -1},
                                  {"applicationBundleIdentifier", null},
                                  {"titleContains", QStringLiteral("invoice")},
                                  {"clientID", kClientB},
                                  {"projectID", kProjectOfNoClient},
                                  {"billableOverride", false}});
    // The only exclusion rule; PersistentReviewStore must give exactly one, with its title text.
    add("ExclusionRuleEntity", {{"id", kExclusion},
                                {"isEnabled", true},
                                {"priority", 0},
                                {"applicationBundleIdentifier", null},
                                {"titleContains", QStringLiteral("private")}});
    // A confirmed review with a full assignment; it reads back as an AttributionAssignment of
    // client A, project A and billable true.
    add("SegmentReviewEntity", {{"segmentID", kSegmentA},
                                {"assignedClientID", kClientA},
                                {"assignedProjectID", kProjectA},
                                {"assignedBillable", true},
                                {"isIgnored", false},
                                {"isConfirmed", true}});
    // An ignored review whose assignment columns are all NULL; it must read back with no
    // assignment at all (std::nullopt).
    add("SegmentReviewEntity", {{"segmentID", kSegmentB},
                                {"assignedClientID", null},
                                {"assignedProjectID", null},
                                {"assignedBillable", null},
                                {"isIgnored", true},
                                {"isConfirmed", false}});
    // The observed item that the two slices point to; deleting it must also remove those slices.
    add("ReviewedWorkItemEntity", {{"id", kItemObserved},
                                   {"dayStart", 819'932'400.0},
                                   {"dayTimeZoneIdentifier", QStringLiteral("Europe/Berlin")},
                                   {"start", 820'000'000.25},
                                   {"end", 820'003'600.5},
                                   {"originRaw", QStringLiteral("observed-reviewed")},
                                   {"clientID", kClientA},
                                   {"projectID", kProjectA},
                                   {"isBillable", true},
                                   {"itemDescription", QStringLiteral("Invoices")}});
    // A manual item with no description and no slices, attributed to the project whose client is
    // not stored.
    add("ReviewedWorkItemEntity", {{"id", kItemManual},
                                   {"dayStart", 819'932'400.0},
                                   {"dayTimeZoneIdentifier", QStringLiteral("Europe/Berlin")},
                                   {"start", 820'010'000.0},
                                   {"end", 820'011'800.0},
                                   {"originRaw", QStringLiteral("manual")},
                                   {"clientID", kClientB},
                                   {"projectID", kProjectOfNoClient},
                                   {"isBillable", false},
                                   {"itemDescription", null}});
    // Two slices of one segment: slices have no unique attribute.
    add("ReviewedSourceSliceEntity", sliceRow(820'000'000.25, 820'002'000.0));
    // The second slice starts where the first ends, so together the two cover segment A exactly,
    // from 820000000.25 to 820003600.5.
    add("ReviewedSourceSliceEntity", sliceRow(820'002'000.0, 820'003'600.5));
    // The day's approval names no item, so it must outlive the deletion of the observed item.
    add("DayReviewApprovalEntity",
        {{"dayID", QStringLiteral("Europe/Berlin#819932400.0")},
         {"dayStart", 819'932'400.0},
         {"dayTimeZoneIdentifier", QStringLiteral("Europe/Berlin")},
         {"revision",
          QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08")},
         {"approvedAt", 820'020'000.5}});
    // Only the manual item gets a disposition; the observed item has none and must read as
    // included.
    add("ReviewedDispositionEntity",
        {{"itemID", kItemManual}, {"dispositionRaw", QStringLiteral("ignored")}});
    // Client A's rate and rounding; "up-to-next-15m" must read as
    // RoundingPolicy::upToNextFifteenMinutes.
    add("ClientBillingEntity", {{"clientID", kClientA},
                                {"hourlyRate", QStringLiteral("87.5")},
                                {"roundingRaw", QStringLiteral("up-to-next-15m")}});
    // Client B has no rate, which must read back as std::nullopt.
    add("ClientBillingEntity",
        {{"clientID", kClientB}, {"hourlyRate", null}, {"roundingRaw", QStringLiteral("exact")}});
    // A project rate with more decimal places than the client's and no rounding of its own.
    add("ProjectBillingEntity", {{"projectID", kProjectA},
                                 {"hourlyRate", QStringLiteral("120.125")},
                                 {"roundingRaw", null}});
    // The settings row under its fixed key; it sets a currency but no default rounding, so
    // defaultRounding must read as std::nullopt.
    add("BillingSettingsEntity",
        {{"key", QStringLiteral("billing-settings")}, {"currencyCode", QStringLiteral("EUR")}});
    add("ExportSnapshotEntity", snapshotRow());
    // Two identical lines but for their place: lines have no unique attribute.
    add("ExportLineEntity", exportLineRow(0));
    // The second line, identical to the first but for its position.
    add("ExportLineEntity", exportLineRow(1));
    // The snapshot's one day revision; deleting the snapshot must remove it along with the lines.
    add("ExportDayRevisionEntity",
        {{"position", 0},
         {"dayID", QStringLiteral("Europe/Berlin#819932400.0")},
         {"dayStart", 819'932'400.0},
         {"timeZoneIdentifier", QStringLiteral("Europe/Berlin")},
         {"revision",
          QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08")},
         {"snapshot", kSnapshot}});
    // From version 6 on, this row gives segment A its browser domain when segments are read.
    add("SegmentBrowserDomainEntity",
        {{"segmentID", kSegmentA}, {"host", QStringLiteral("example.net")}});
    // From version 6 on, this row gives rule A's match its browser domain.
    add("RuleBrowserDomainEntity", {{"ruleID", kRuleA},
                                    {"ruleKindRaw", QStringLiteral("attribution")},
                                    {"host", QStringLiteral("docs.example.org")}});
    // From version 8 on, this row gives client A its colour.
    add("ClientAppearanceEntity",
        {{"clientID", kClientA}, {"colorHex", QStringLiteral("#1A2B3C")}});
    return rows;
}

// Prints a value with a storage-class word, so text "1" and integer 1 differ, while a bool and an
// integer 1 both print as "integer 1". Reals use 17 significant digits, enough to tell any two
// doubles apart: 820000000.25 prints as "real 820000000.25". An invalid or null value prints as
// NULL.
QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    // Types other than bool, int, long long and double, such as the id strings, fall through to
    // the text case.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("integer ") + (value.toBool() ? QLatin1Char('1') : QLatin1Char('0'));
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QStringLiteral("integer ") + QString::number(value.toLongLong());
    case QMetaType::Double:
        return QStringLiteral("real ") + QString::number(value.toDouble(), 'g', 17);
    default:
        return QStringLiteral("text ") + value.toString();
    }
}

// One text per row, every column by name with its stored type, sorted.
QStringList rowTexts(const QList<QVariantMap>& rows) {
    // Renders each row as "column=value" pairs joined with "; "; QVariantMap iterates its keys in
    // sorted order, so columns always appear in the same order. For example, the segment domain
    // row becomes "host=text example.net; segmentID=text 0B5B…A01".
    QStringList texts;
    for (const auto& row : rows) {
        QStringList columns;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            columns.append(it.key() + QLatin1Char('=') + valueText(it.value()));
        texts.append(columns.join(QStringLiteral("; ")));
    }
    // Sorting makes the comparison ignore the order in which tables return rows and in which the
    // multi-hash gave them.
    texts.sort();
    return texts;
}

// Dereferences the plan's schema for `version` straight away, so it is only called with versions
// the plan knows, here 1 to 8.
bool hasEntity(int version, const char* entity) {
    return BrevantileMigrationPlan::schema(version)->entity(QString::fromLatin1(entity)) != nullptr;
}

// Writes a store of `version` holding the representative rows of its entities, limited to its
// columns, and gives what each table must hold once it is opened: the same rows, with every
// column a later version adds at its default.
QHash<QString, QList<QVariantMap>> writeRepresentativeStore(const QString& file, int version) {
    // The current schema supplies the columns that later versions add, and their defaults.
    const auto canonical = representativeRows();
    const auto& current = BrevantileSchemaV9::schema();
    QHash<QString, QList<QVariantMap>> expected;
    // Each version's schema lists only the entities that version has, so an entity added later
    // gets no rows and no key in `expected`; expected.value then gives an empty list, and its
    // table must be empty after migration.
    StoreAtVersion store(file, version);
    for (const auto& entity : store.schema().models) {
        // The columns the old table has; every one of them must exist in the representative row,
        // or the EXPECT below names the column that has no value.
        const QStringList columns = tableColumns(store.schema(), entity);
        const auto* now = current.entity(entity.name);
        for (const QVariantMap& row : canonical.values(entity.name)) {
            QVariantMap stored;
            for (const QString& column : columns) {
                EXPECT_TRUE(row.contains(column)) << column.toStdString();
                stored.insert(column, row.value(column));
            }
            // The row is written in the old shape before the current-only columns are added, so
            // the old store never holds a column it lacked.
            store.insert(entity.name, stored);
            // A current attribute the old row lacks takes its default as a bool, or NULL when it
            // has none. `now` is dereferenced without a check, so every entity of an older version
            // must still exist in version 9.
            for (const auto& attribute : now->attributes) {
                if (!stored.contains(attribute.name))
                    stored.insert(attribute.name, attribute.defaultValue
                                                      ? QVariant(attribute.defaultValue->boolean)
                                                      : QVariant());
            }
            expected[entity.name].append(stored);
        }
    }
    return expected;
}

} // namespace

// Every version's store opens as a current one: each row keeps every value it held, columns the
// newer versions add take their defaults, and the current operations read the rows.
TEST(Migration, StoreOfEveryEarlierVersionOpensWithEveryRowIntact) {
    const auto& current = BrevantileSchemaV9::schema();
    // Versions 1 to 8 are every earlier version; version 9, the current one, is opened in
    // CurrentStoreOpensTwiceWithoutChange.
    for (int version = 1; version <= 8; ++version) {
        SCOPED_TRACE(QStringLiteral("version %1").arg(version).toStdString());
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("Marrowby.store"));

        // The file is written, and the StoreAtVersion inside the helper is gone, before the
        // container opens it.
        const auto expected = writeRepresentativeStore(file, version);

        const auto container = StoreContainer::openFile(file);
        RawRows raw(*container);
        // Whatever the starting version, opening must leave the stored version number at 9.
        EXPECT_EQ(storedSchemaVersion(raw.connection()), 9);
        // Compares the tables the file actually has with those the current schema describes.
        EXPECT_EQ(storeShape(raw.connection()), schemaShape(current));
        // Loops over the current entities, not the old ones, so entities the old version lacked
        // are checked to be empty.
        for (const auto& entity : current.models) {
            SCOPED_TRACE(entity.name.toStdString());
            EXPECT_EQ(rowTexts(raw.rows(entity.name)), rowTexts(expected.value(entity.name)));
        }

        // Segments read through the segment store; browser domains exist from version 6 on.
        PersistentActivitySegmentRepository segments(container);
        // Before version 6 there is no SegmentBrowserDomainEntity row, so segment A reads back
        // with no browser domain.
        auto first = segmentA();
        if (version >= 6)
            first.browserDomain = BrowserDomain::fromHost(QStringLiteral("example.net"));
        // The interval 819000000 to 821000000 covers both segments; they come back as segment A
        // and then the gap.
        EXPECT_EQ(awaitTask(segments.segments(
                      DateInterval{Instant(819'000'000.0), Instant(821'000'000.0)})),
                  (QList<ActivitySegment>{first, segmentB()}));

        // What the plan promises of the values that did not exist before.
        EXPECT_EQ(raw.count(QStringLiteral("BillingRoundingEntity")), 0);
        // The appearance entity only exists from version 8 on, so an older store must not gain a
        // colour.
        if (version < 8) {
            EXPECT_EQ(raw.count(QStringLiteral("ClientAppearanceEntity")), 0);
        }
        // Version 3 already has work items but no dispositions; migration must not create one for
        // them.
        if (version == 3) {
            EXPECT_EQ(raw.count(QStringLiteral("ReviewedDispositionEntity")), 0);
        }
        // Snapshots exist only in the versions whose schema has the entity; for the others this
        // block is skipped.
        if (hasEntity(version, "ExportSnapshotEntity")) {
            const auto snapshot = raw.rows(QStringLiteral("ExportSnapshotEntity")).value(0);
            for (const char* flag :
                 {"includesDate", "includesClient", "includesProject", "includesDuration"}) {
                // From version 7 on, the four flags are stored and kept; before that they read as
                // 1. So includesDate reads 0 from a version 7 store and 1 from a version 5 store.
                const bool keptStored = version >= 7;
                EXPECT_EQ(snapshot.value(QString::fromLatin1(flag)).toLongLong(),
                          keptStored ? snapshotRow().value(QString::fromLatin1(flag)).toBool() : 1)
                    << flag;
            }
            // These two flags are stored in every version that has snapshots, so their stored true
            // and false must be kept.
            EXPECT_EQ(snapshot.value(QStringLiteral("includesTimeOfDay")).toLongLong(), 1);
            EXPECT_EQ(snapshot.value(QStringLiteral("includesRateAndAmount")).toLongLong(), 0);

            // The lines and days are still the snapshot's: they go with it.
            raw.execute(QStringLiteral("DELETE FROM ExportSnapshotEntity"));
            EXPECT_EQ(raw.count(QStringLiteral("ExportLineEntity")), 0);
            EXPECT_EQ(raw.count(QStringLiteral("ExportDayRevisionEntity")), 0);
        }
        if (hasEntity(version, "ReviewedWorkItemEntity")) {
            // Deleting the observed item must remove both slices that point to it, while the
            // manual item and the approval stay.
            raw.execute(QStringLiteral("DELETE FROM ReviewedWorkItemEntity WHERE id = '%1'")
                            .arg(kItemObserved));
            EXPECT_EQ(raw.count(QStringLiteral("ReviewedSourceSliceEntity")), 0);
            EXPECT_EQ(raw.count(QStringLiteral("ReviewedWorkItemEntity")), 1);
            EXPECT_EQ(raw.count(QStringLiteral("DayReviewApprovalEntity")), 1);
        }
    }
}

// Saves two segments into a new current store, then opens it twice more and requires the file's
// bytes to be unchanged each time, so opening a store already at version 9 writes nothing.
TEST(Migration, CurrentStoreOpensTwiceWithoutChange) {
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
    {
        // The inner scope ends the container before the file's bytes are read.
        const auto container = StoreContainer::openFile(file);
        PersistentActivitySegmentRepository segments(container);
        awaitTask(segments.saveSegments({segmentA(), segmentB()}));
    }
    const QByteArray before = fileBytes(file);
    ASSERT_FALSE(before.isEmpty());
    // Two openings show that the first one does not leave behind anything the second would change.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        {
            const auto container = StoreContainer::openFile(file);
            RawRows raw(*container);
            EXPECT_EQ(storedSchemaVersion(raw.connection()), 9);
            EXPECT_EQ(storeShape(raw.connection()), schemaShape(BrevantileSchemaV9::schema()));
        }
        // Compared after the container's scope ends, so any write made while opening would show
        // here.
        EXPECT_EQ(fileBytes(file), before);
    }
}

// Reads look back only as far as the longest segment reaches, which the index carried into
// every migrated store answers; a current store written before that index existed gets it on
// opening. Either way a segment spanning days is read on a day in its middle.
TEST(Migration, LongSegmentsOfEarlierStoresAreReadOnEveryDayTheySpan) {
    // A segment three days long: it ends 259200 seconds after it starts, at 820259200.25.
    ActivitySegment threeDays = segmentA();
    threeDays.end = Instant(820'000'000.25 + 3 * 86'400.0);
    // A one-minute segment that starts inside the long one.
    ActivitySegment later = segmentB();
    later.start = Instant(820'100'000.0);
    later.end = Instant(820'100'060.0);
    // Versions 1, 6 and 8 reach the index through migration; version 9 is written current and then
    // loses the index, so only the opening can restore it.
    for (int version : {1, 6, 8, 9}) {
        SCOPED_TRACE(QStringLiteral("version %1").arg(version).toStdString());
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
        {
            StoreAtVersion store(file, version);
            store.insert(QStringLiteral("ActivitySegmentEntity"), RawRows::segmentRow(threeDays));
            store.insert(QStringLiteral("ActivitySegmentEntity"), RawRows::segmentRow(later));
            // Dropping the named index recreates a current store written before that index
            // existed.
            if (version == 9)
                store.connection().exec("DROP INDEX \"ActivitySegmentEntity_length\"");
        }
        const auto container = StoreContainer::openFile(file);
        RawRows raw(*container);
        // The shape check requires the opening to have restored the index as well.
        EXPECT_EQ(storeShape(raw.connection()), schemaShape(BrevantileSchemaV9::schema()));
        PersistentActivitySegmentRepository segments(container);
        // The window 820099000 to 820101000 lies more than a day after the long segment starts,
        // yet that segment must be returned with the short one; a read of only the segments
        // starting in the window would miss it.
        EXPECT_EQ(awaitTask(segments.segments(
                      DateInterval{Instant(820'099'000.0), Instant(820'101'000.0)})),
                  (QList<ActivitySegment>{threeDays, later}));
    }
}

// A store this build cannot open fails with a clear error, and the file is exactly as it was:
// not switched to the write-ahead log, not given tables, not renumbered.
TEST(Migration, UnopenableStoresAreRefusedAndLeftByteIdentical) {
    // Each case builds a file in `make` and gives the version the refusal must report.
    struct Case {
        const char* name;
        int version;
        std::function<void(const QString&)> make;
    };
    // Version 0 is the foreign database, whose user_version SQLite leaves at 0; version 4 is a
    // known number whose tables do not match version 4's shape.
    const Case cases[] = {
        {"another program's database", 0,
         [](const QString& file) {
             // A plain SQLite database with its own table and a row, so any change to it shows in
             // its bytes.
             SQLite::Database foreign(file.toStdString(),
                                      SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             foreign.exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('keep')");
         }},
        {"a newer version", 10,
         [](const QString& file) {
             // A valid version 9 store that only claims version 10.
             StoreAtVersion store(file, 9);
             store.connection().exec("PRAGMA user_version = 10");
         }},
        {"a newer version with a write-ahead log", 10,
         [](const QString& file) {
             StoreAtVersion store(file, 9);
             store.connection().exec("PRAGMA journal_mode = WAL");
             store.connection().exec("PRAGMA user_version = 10");
         }},
        {"a negative version", -3,
         [](const QString& file) {
             // A version 1 store renumbered to -3.
             StoreAtVersion store(file, 1);
             store.connection().exec("PRAGMA user_version = -3");
         }},
        {"a known version with tables of another shape", 4,
         [](const QString& file) {
             // A version 4 store lacking one of its tables; since 4 is not above 9, it gets the
             // message for a file that is not a store.
             StoreAtVersion store(file, 4);
             store.connection().exec("DROP TABLE ReviewedDispositionEntity");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
        c.make(file);
        // Taken after `make` has finished writing, so it is the file exactly as left on disk.
        const QByteArray before = fileBytes(file);
        ASSERT_FALSE(before.isEmpty());
        try {
            // Any UnsupportedSchemaError ends the attempt; the message depends only on whether the
            // stored version is above 9, so 0, -3 and 4 share one text.
            StoreContainer::openFile(file);
            ADD_FAILURE() << "the store was opened";
        } catch (const UnsupportedSchemaError& error) {
            EXPECT_EQ(error.storedVersion(), c.version);
            const QString folder = directory.path();
            EXPECT_EQ(error.message(),
                      c.version > 9
                          ? QStringLiteral("The activity store “Marrowby.store” in the folder “%1” "
                                           "was written by a newer version of Marrowby, so this "
                                           "version did not open it and changed nothing. Open it "
                                           "with the newer version.")
                                .arg(folder)
                          : QStringLiteral("The file “Marrowby.store” in the store folder “%1” is "
                                           "not a Marrowby activity store, so Marrowby did not "
                                           "open it and changed nothing. Move it out of that "
                                           "folder to start a new store there.")
                                .arg(folder));
        }
        // Whatever was thrown, the file's bytes must match and no journal file may be left next to
        // it.
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    }
}

// Each stage commits with its version: when one fails, the stages before it are kept and the
// store stays at the version the failed stage began from, ready to be carried on later.
TEST(Migration, FailedStageLeavesTheStoreAtTheVersionItBegan) {
    // Writes a version 5 store that the stage from 6 to 7 cannot carry, checks the error and what
    // stays on disk, then deletes the bad line and opens again.
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
    {
        // Version 5 snapshots lack the four newer flag columns, so they are removed from the row
        // before it is inserted.
        StoreAtVersion store(file, 5);
        store.insert(QStringLiteral("ActivitySegmentEntity"), RawRows::segmentRow(segmentA()));
        QVariantMap snapshot = snapshotRow();
        for (const char* flag :
             {"includesDate", "includesClient", "includesProject", "includesDuration"})
            snapshot.remove(QString::fromLatin1(flag));
        store.insert(QStringLiteral("ExportSnapshotEntity"), snapshot);
        // A damaged store: a line whose snapshot is gone.
        store.connection().exec("PRAGMA foreign_keys = OFF");
        QVariantMap orphan = exportLineRow(0);
        orphan.insert(QStringLiteral("snapshot"),
                      QStringLiteral("5A000000-0000-4000-8000-0000000000FF"));
        store.insert(QStringLiteral("ExportLineEntity"), orphan);
    }
    try {
        // The stage from 5 to 6 must succeed and be kept; the stage from 6 to 7 must report the
        // dangling reference of ExportLineEntity.
        StoreContainer::openFile(file);
        ADD_FAILURE() << "the store was opened";
    } catch (const SchemaMigrationError& error) {
        EXPECT_EQ(error.fromVersion(), 6);
        EXPECT_EQ(error.toVersion(), 7);
        EXPECT_EQ(error.message(),
                  QStringLiteral("The activity store could not be brought up to date from schema "
                                 "version 6 to version 7: a row of ExportLineEntity refers to a "
                                 "row that does not exist."));
    }
    {
        // Opened directly through SQLite, not through a container, so reading the state does not
        // start another migration.
        SQLite::Database check(file.toStdString(), SQLite::OPEN_READWRITE);
        EXPECT_EQ(storedSchemaVersion(check), 6);
        // The file must have exactly version 6's tables, with both the snapshot and the bad line
        // still in them.
        EXPECT_EQ(storeShape(check), schemaShape(*BrevantileMigrationPlan::schema(6)));
        EXPECT_EQ(check.execAndGet("SELECT count(*) FROM ExportSnapshotEntity").getInt(), 1);
        EXPECT_EQ(check.execAndGet("SELECT count(*) FROM ExportLineEntity").getInt(), 1);
        // Once the damage is mended, the next opening carries on from version 6.
        check.exec("DELETE FROM ExportLineEntity");
    }
    // With the bad line gone, this opening must carry the store on from 6 to 9 and keep the
    // segment and the snapshot.
    const auto container = StoreContainer::openFile(file);
    RawRows raw(*container);
    EXPECT_EQ(storedSchemaVersion(raw.connection()), 9);
    EXPECT_EQ(raw.count(QStringLiteral("ExportSnapshotEntity")), 1);
    EXPECT_EQ(raw.count(QStringLiteral("ActivitySegmentEntity")), 1);
}

// The values the current store reads from a carried-forward store: decisions, reviewed work,
// approvals and billing as they were stored; what did not exist yet reads as its absence (no
// colour, no browser domain, no disposition, so included; no default rounding); snapshots from
// before the four newer flags read as having included those fields.
TEST(Migration, CarriedForwardRowsReadThroughTheCurrentStoreOperations) {
    // Wide enough to cover every segment, item, approval and snapshot in the representative rows.
    const DateInterval everything{Instant(819'000'000.0), Instant(821'000'000.0)};
    const QUuid clientA = QUuid::fromString(kClientA);
    const QUuid clientB = QUuid::fromString(kClientB);
    const QUuid projectA = QUuid::fromString(kProjectA);
    // Each version gets its own store; the returned expected rows are not needed here, since
    // values are read through the store operations.
    for (int version = 1; version <= 8; ++version) {
        SCOPED_TRACE(QStringLiteral("version %1").arg(version).toStdString());
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("Marrowby.store"));
        writeRepresentativeStore(file, version);
        const auto container = StoreContainer::openFile(file);
        PersistentReviewStore review(container);

        QHash<QUuid, Client> clients;
        for (const Client& client : awaitTask(review.fetchClients()))
            clients.insert(client.id, client);
        QHash<QUuid, Project> projects;
        for (const Project& project : awaitTask(review.fetchProjects()))
            projects.insert(project.id, project);
        QHash<QUuid, AttributionRule> rules;
        for (const AttributionRule& rule : awaitTask(review.fetchAttributionRules()))
            rules.insert(rule.id, rule);
        const auto exclusions = awaitTask(review.fetchExclusionRules());
        const auto reviews = awaitTask(review.fetchSegmentReviews());
        // Version 1 has only segments, so every list read here must be empty.
        if (version == 1) {
            EXPECT_TRUE(clients.isEmpty() && projects.isEmpty() && rules.isEmpty() &&
                        exclusions.isEmpty() && reviews.isEmpty());
        } else {
            ASSERT_EQ(clients.size(), 2);
            EXPECT_EQ(clients[clientA].name, QStringLiteral("Northwind"));
            EXPECT_FALSE(clients[clientA].isArchived);
            // Before version 8 there is no appearance row, so client A has no colour and reads as
            // an empty hex.
            EXPECT_EQ(clients[clientA].color ? clients[clientA].color->hex() : QString(),
                      version >= 8 ? QStringLiteral("#1A2B3C") : QString());
            EXPECT_EQ(clients[clientB].name, QStringLiteral("Ölwerk"));
            EXPECT_TRUE(clients[clientB].isArchived);
            EXPECT_EQ(projects.value(projectA),
                      (Project{projectA, clientA, QStringLiteral("Website"), true, false}));
            // The project keeps the id of a client that is not stored; reading it neither drops
            // the row nor clears the id.
            EXPECT_EQ(projects.value(QUuid::fromString(kProjectOfNoClient)).clientID,
                      QUuid::fromString(QStringLiteral("1C000000-0000-4000-8000-0000000000FF")));

            ASSERT_TRUE(rules.contains(QUuid::fromString(kRuleA)) &&
                        rules.contains(QUuid::fromString(kRuleB)));
            // Dereferenced only after the ASSERT above has checked both rules exist.
            const auto& first = *rules.constFind(QUuid::fromString(kRuleA));
            EXPECT_TRUE(first.isEnabled);
            EXPECT_EQ(first.priority, 3);
            EXPECT_EQ(first.match.applicationBundleIdentifier(), QStringLiteral("org.kde.kate"));
            // Rule A's browser domain comes from RuleBrowserDomainEntity, which exists from
            // version 6 on.
            EXPECT_EQ(first.match.browserDomain() ? first.match.browserDomain()->host() : QString(),
                      version >= 6 ? QStringLiteral("docs.example.org") : QString());
            // The NULL override reads as no override; rule B's stored false reads as false.
            EXPECT_EQ(first.billableOverride, std::nullopt);
            const auto& second = *rules.constFind(QUuid::fromString(kRuleB));
            EXPECT_FALSE(second.isEnabled);
            EXPECT_EQ(second.match.titleContains(), QStringLiteral("invoice"));
            EXPECT_EQ(second.billableOverride, std::optional<bool>(false));
            ASSERT_EQ(exclusions.size(), 1);
            EXPECT_EQ(exclusions.first().match.titleContains(), QStringLiteral("private"));

            // Segment B's all-NULL assignment columns read as no assignment at all, not as an
            // assignment of empty ids.
            EXPECT_EQ(
                reviews,
                (QHash<QUuid, SegmentReview>{
                    {QUuid::fromString(kSegmentA),
                     SegmentReview{AttributionAssignment{clientA, projectA, true}, false, true}},
                    {QUuid::fromString(kSegmentB), SegmentReview{std::nullopt, true, false}}}));
        }

        const auto items = awaitTask(review.reviewedItems(everything));
        const auto approvals = awaitTask(review.approvals());
        // Work items and approvals exist from version 3 on.
        if (version < 3) {
            EXPECT_TRUE(items.isEmpty() && approvals.isEmpty());
        } else {
            ASSERT_EQ(items.size(), 2);
            for (const auto& item : items) {
                if (item.id() == QUuid::fromString(kItemObserved)) {
                    EXPECT_EQ(item.slices().size(), 2);
                    EXPECT_EQ(item.description(), QStringLiteral("Invoices"));
                    EXPECT_EQ(item.assignment(), (AttributionAssignment{clientA, projectA, true}));
                    // The observed item has no disposition row in any version, so it reads as
                    // included.
                    EXPECT_EQ(item.disposition(), ReviewedItemDisposition::included);
                } else {
                    EXPECT_TRUE(item.slices().isEmpty());
                    EXPECT_EQ(item.description(), std::nullopt);
                    // Before version 4 no item had a disposition: it reads as included.
                    EXPECT_EQ(item.disposition(), version >= 4 ? ReviewedItemDisposition::ignored
                                                               : ReviewedItemDisposition::included);
                }
            }
            ASSERT_EQ(approvals.size(), 1);
            EXPECT_EQ(approvals.first().day,
                      (LocalDay{Instant(819'932'400.0), QStringLiteral("Europe/Berlin")}));
            EXPECT_EQ(
                approvals.first().revision.value,
                QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"));
            EXPECT_EQ(approvals.first().approvedAt, Instant(820'020'000.5));
        }

        // Billing and snapshots are read through the table functions on a connection of the same
        // container.
        const auto connection = container->openConnection();
        const BillingSettings settings = billing_tables::readSettings(*connection);
        EXPECT_EQ(settings.currency ? settings.currency->code() : QString(),
                  version >= 5 ? QStringLiteral("EUR") : QString());
        // No version stores a default rounding, so it must stay absent.
        EXPECT_EQ(settings.defaultRounding, std::nullopt);
        const auto clientBilling = billing_tables::readClientBilling(*connection);
        const auto snapshots = export_snapshot_tables::snapshotsTouching(*connection, everything);
        // Billing and snapshots exist from version 5 on; for older stores nothing further applies,
        // so the loop goes on to the next version.
        if (version < 5) {
            EXPECT_TRUE(clientBilling.isEmpty() && snapshots.isEmpty());
            continue;
        }
        ASSERT_EQ(clientBilling.size(), 2);
        // The rate comes back as the same decimal text it was stored as, "87.5".
        EXPECT_EQ(clientBilling[clientA].hourlyRate->plainText(), QStringLiteral("87.5"));
        EXPECT_EQ(clientBilling[clientA].rounding, RoundingPolicy::upToNextFifteenMinutes);
        EXPECT_EQ(clientBilling[clientB].hourlyRate, std::nullopt);
        // Project A's rate keeps all three decimal places, "120.125".
        EXPECT_EQ(billing_tables::readProjectBilling(*connection)[projectA].hourlyRate->plainText(),
                  QStringLiteral("120.125"));

        ASSERT_EQ(snapshots.size(), 1);
        // From version 7 on, the flags read as stored: date, project and duration false. Before
        // that, those three read as true. includesDescription and includesRateAndAmount are left
        // as the default-constructed set has them.
        const bool flagsStored = version >= 7;
        ExportFieldSet fields;
        fields.includesDate = !flagsStored;
        fields.includesClient = true;
        fields.includesProject = !flagsStored;
        fields.includesDuration = !flagsStored;
        fields.includesTimeOfDay = true;
        fields.includesBillableState = true;
        EXPECT_EQ(snapshots.first().fields, fields);
        // Both lines, identical but for their positions, and the one day revision must read back
        // with the snapshot.
        EXPECT_EQ(snapshots.first().lines.size(), 2);
        EXPECT_EQ(snapshots.first().days.size(), 1);
        EXPECT_EQ(snapshots.first().clientFilterName, QStringLiteral("Northwind"));
    }
}
