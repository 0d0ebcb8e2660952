/*
 * Checks the exported data document against the stores, through a fixture that shares one
 * container between the segment repository and the review store and freezes the clock. It also
 * checks the record builders, both the JsonValue form and the straight-appended form, and the JSON
 * text rules. Most tests parse the bytes back with QJsonDocument and compare values. Where the
 * exact text matters, such as digit count, escaping, key order, or streamed versus whole output,
 * the tests inspect the raw bytes instead.
 */
#include "support/ActivityDataExportDocument.h"
#include "support/FixedTimeSource.h"
#include "support/ReviewStoreTesting.h"
#include "support/TestCalendars.h"

#include "data/engine/ActivityDataExport.h"
#include "data/engine/ActivityDataExportProblem.h"
#include "domain/ReviewedLayerMutation.h"
#include "domain/TextFormats.h"
#include "store/PersistentActivitySegmentRepository.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;
namespace Export = marrowby::ActivityDataExport;

namespace {

// A parse failure is reported as a non-fatal expectation, so the test goes on and gets an empty
// object, since QJsonDocument::object() on a failed parse has no members.
QJsonObject parsed(const QByteArray& bytes) {
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// Round-trips a JsonValue through its own encoder and Qt's parser, so assertions compare parsed
// values, not formatting.
QJsonObject recordOf(const JsonValue& value) {
    return parsed(value.encoded());
}

// QJsonObject keeps its keys sorted, so this compares which keys are present, not the order they
// were written in. Written order is checked on raw bytes in the JsonEncoding test.
QStringList keysOf(const QJsonObject& object) {
    return object.keys();
}

// Dereferences the parse result unchecked, so callers pass only well-formed literals.
Decimal decimal(const char* text) {
    return *Decimal::fromPlainText(QString::fromLatin1(text));
}

// Builds a one-minute gap segment with a fresh random identifier and a fixed zone offset of -5 *
// 3600 = -18000 seconds. Callers that need a work segment change the kind and clear gapReason
// themselves.
ActivitySegment segment(double start, FocusedContext context = FocusedContext::none()) {
    ActivitySegment s;
    s.id = QUuid::createUuid();
    s.start = Instant(start);
    s.end = Instant(start + 60);
    s.kind = ActivityKind::gap;
    s.context = std::move(context);
    s.gapReason = GapReason::systemSleep;
    s.timeZone = SegmentTimeZone{QStringLiteral("America/New_York"), -5 * 3600};
    return s;
}

// The same store object is passed as both the review source and the billing source. The clock is
// fixed, so exportedAt is predictable.
class DataExport : public ReviewStoreTest {
protected:
    PersistentActivitySegmentRepository segments{container};
    FixedTimeSource clock{Instant(800'000'000.25)};

    QByteArray exported() {
        return awaitTask(Export::makeExportData(&segments, store.get(), store.get(), clock));
    }
};

// With nothing saved, every list key is still written as an empty array, and billingSettings is an
// empty object rather than left out.
TEST_F(DataExport, EmptyStoreGivesEveryListEmptyAndEmptyBillingSettings) {
    const QJsonObject document = parsed(exported());

    EXPECT_EQ(keysOf(document),
              (QStringList{"appVersion", "attributionRules", "billingSettings", "clientBilling",
                           "clients", "dayApprovals", "exclusionRules", "exportSnapshots",
                           "exportedAt", "formatVersion", "projectBilling", "projects",
                           "reviewedItems", "segmentReviews", "segments"}));
    EXPECT_EQ(document.value("formatVersion"), 1);
    EXPECT_EQ(document.value("appVersion"), "0");
    // exportedAt is the clock's seconds plus a constant offset, so 800000000.25 becomes
    // 1778307200.25. The same offset appears in every date value below.
    EXPECT_EQ(document.value("exportedAt").toDouble(), 800'000'000.25 + 978'307'200.0);
    EXPECT_EQ(document.value("billingSettings"), QJsonObject());
    for (const char* list : {"segments", "segmentReviews", "reviewedItems", "dayApprovals",
                             "clients", "projects", "attributionRules", "exclusionRules",
                             "clientBilling", "projectBilling", "exportSnapshots"})
        EXPECT_EQ(document.value(QLatin1String(list)), QJsonArray()) << list;
}

// Each case leaves out the store named in `reported` and possibly a later one. For example, the
// first case has no segments and no review store but reports recordedActivity, so the check order
// is recorded activity, then review, then billing.
TEST_F(DataExport, MissingStoresAreReportedFirstInOrderBeforeAnyRead) {
    using Store = ActivityDataExportProblem::Store;
    struct Case {
        bool segments, review, billing;
        Store reported;
        const char* message;
    };
    const Case cases[] = {
        {false, false, true, Store::recordedActivity,
         "Recorded activity could not be read, so nothing was exported."},
        {true, false, false, Store::review,
         "Your clients, rules and reviewed work could not be read, so nothing was exported."},
        {true, true, false, Store::billing,
         "Billing settings and export history could not be read, so nothing was exported."},
    };
    // errorOf runs the call and returns the caught ActivityDataExportProblem, or an empty result
    // when none is thrown, which ASSERT_TRUE turns into a failure.
    for (const auto& c : cases) {
        const auto problem = errorOf<ActivityDataExportProblem>([&] {
            awaitTask(Export::makeExportData(c.segments ? &segments : nullptr,
                                             c.review ? store.get() : nullptr,
                                             c.billing ? store.get() : nullptr, clock));
        });
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->missingStore(), c.reported);
        EXPECT_EQ(problem->message(), QString::fromLatin1(c.message));
    }
    // Raw values are the enumerator names, and parsing is case-sensitive: "Billing" gives no
    // value.
    EXPECT_EQ(rawValue(Store::recordedActivity), "recordedActivity");
    EXPECT_EQ(fromRawValue<Store>(u"billing"), Store::billing);
    EXPECT_EQ(fromRawValue<Store>(u"Billing"), std::nullopt);
}

TEST_F(DataExport, AFailingReadGivesItsOwnErrorAndNoDocument) {
    // Writes a project row straight into the raw store with a malformed client identifier, so the
    // export reads a row the typed store API would not produce.
    raw.insert(QStringLiteral("ProjectEntity"), {{"id", uuidText(QUuid::createUuid())},
                                                 {"clientID", "not an identifier"},
                                                 {"name", "Audit"},
                                                 {"defaultBillable", true},
                                                 {"isArchived", false}});

    const auto error = errorOf<PersistenceError>([&] { exported(); });

    ASSERT_TRUE(error);
    // The read error carries the offending field path, and no document is returned in its place.
    EXPECT_EQ(error->field(), "project.clientID");
}

TEST_F(DataExport, StoredValuesComeOutAsTheirRecordsInTheirOrders) {
    // Segments are saved late first and clients are saved alpha first, so any output order here
    // comes from the export, not from the save order.
    auto late = segment(2000, FocusedContext::windowTitle(QStringLiteral("Inbox")));
    auto early = segment(1000);
    early.browserDomain = BrowserDomain::fromHost(QStringLiteral("example.org"));
    awaitTask(segments.saveSegments({late, early}));
    const Client zeta{QUuid::createUuid(), QStringLiteral("Zeta"), false,
                      ClientColor::parse(QStringLiteral("#A1B2C3"))};
    const Client alpha{QUuid::createUuid(), QStringLiteral("alpha"), true, std::nullopt};
    awaitTask(store->saveClient(alpha));
    awaitTask(store->saveClient(zeta));
    const QUuid billed = QUuid::createUuid();
    // The rate has more digits than a double can hold, so the raw-bytes check below shows the
    // decimal is written from its text, not through floating point.
    awaitTask(store->saveClientBilling(
        ClientBillingDefaults{decimal("12345678901234567890.125"), std::nullopt}, billed));

    const QByteArray bytes = exported();
    const QJsonObject document = parsed(bytes);

    const QJsonArray exportedSegments = document.value("segments").toArray();
    ASSERT_EQ(exportedSegments.size(), 2);
    EXPECT_EQ(exportedSegments[0].toObject().value("id"), uuidText(early.id));
    EXPECT_EQ(exportedSegments[0].toObject().value("browserDomain"), "example.org");
    EXPECT_FALSE(exportedSegments[1].toObject().contains("browserDomain"));
    const QJsonArray clients = document.value("clients").toArray();
    ASSERT_EQ(clients.size(), 2);
    // Names compare by code point: 'Z' is 0x5A and 'a' is 0x61.
    EXPECT_EQ(clients[0].toObject().value("name"), "Zeta"); // upper case before lower case
    EXPECT_EQ(clients[0].toObject().value("colorHex"), "#A1B2C3");
    EXPECT_FALSE(clients[1].toObject().contains("colorHex"));
    // Exact decimal digits, slashes as they are, identifiers in upper case.
    EXPECT_TRUE(bytes.contains("\"hourlyRate\" : 12345678901234567890.125"));
    EXPECT_TRUE(bytes.contains("\"America/New_York\""));
    EXPECT_TRUE(bytes.contains(uuidText(billed).toLatin1()));
    // uuidText differs from QUuid's lower-case, brace-free text, so the billed identifier must
    // appear only in the upper-case form.
    EXPECT_FALSE(bytes.contains(billed.toString(QUuid::WithoutBraces).toLatin1()));
}

// The document is written a stretch at a time; it must read exactly as the document of
// everything read at once, across stretch boundaries and ties of start broken by identifier.
TEST_F(DataExport, StreamedDocumentIsByteForByteTheDocumentOfEverythingReadAtOnce) {
    // 9000 segments at 1000 + i / 2 give 4500 start seconds with two segments each. Every even
    // index gets a review, and every seventh segment carries a browser domain, so optional keys
    // vary inside each stretch.
    QList<ActivitySegment> recorded;
    QHash<QUuid, SegmentReview> reviews;
    for (int i = 0; i < 9'000; ++i) {
        // Two segments start at each second; identifiers in no particular order.
        auto s = segment(1000 + i / 2, FocusedContext::windowTitle(QStringLiteral("T%1").arg(i)));
        if (i % 7 == 0)
            s.browserDomain = BrowserDomain::fromHost(QStringLiteral("example.org"));
        recorded.append(s);
        if (i % 2 == 0)
            reviews.insert(s.id, SegmentReview{AttributionAssignment{QUuid::createUuid(),
                                                                     QUuid::createUuid(), true},
                                               i % 4 == 0, true});
    }
    awaitTask(segments.saveSegments(recorded));
    awaitTask(store->saveSegmentReviews(reviews));

    std::vector<double> shares;
    Export::Progress progress;
    // Records every progress share so their order and end points can be checked after the stream
    // finishes.
    progress.report = [&](double share) { shares.push_back(share); };
    QByteArray streamed;
    QBuffer buffer(&streamed);
    buffer.open(QIODevice::WriteOnly);
    // The streaming path writes into the buffer as it reads, instead of returning a whole byte
    // array.
    awaitTask(
        Export::writeExportData(&segments, store.get(), store.get(), clock, buffer, progress));

    // In start order, ties by identifier text.
    std::sort(recorded.begin(), recorded.end(), [](const auto& a, const auto& b) {
        // Random identifiers make ties at the same start second unordered in the store. Breaking
        // them by identifier text reproduces the order the streamed document must use.
        return a.start != b.start ? a.start < b.start : uuidTextLess(a.id, b.id);
    });
    ExportContents contents;
    contents.segments = recorded;
    contents.segmentReviews = reviews;
    // The expected whole document has only segments and reviews set, matching a store with nothing
    // else saved, and uses the default app version "0".
    const QByteArray whole = buildExportDocument(contents, QStringLiteral("0"), clock.now());
    EXPECT_EQ(streamed.size(), whole.size());
    EXPECT_TRUE(streamed == whole);
    EXPECT_EQ(parsed(streamed).value("segments").toArray().size(), 9'000);
    // At least a start, an intermediate and a final report. The shares never decrease and run from
    // exactly 0 to exactly 1.
    ASSERT_GE(shares.size(), 3u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.front(), 0.0);
    EXPECT_EQ(shares.back(), 1.0);
}

TEST_F(DataExport, ACancelledExportStopsAtTheNextStretch) {
    QList<ActivitySegment> recorded;
    for (int i = 0; i < 5'000; ++i)
        recorded.append(segment(1000 + i));
    awaitTask(segments.saveSegments(recorded));
    Export::Progress progress;
    // The 0.0 report at the start passes through. The first positive share cancels, so the writer
    // throws at its next cancellation check.
    progress.report = [&](double share) {
        if (share > 0)
            progress.cancellation.cancel();
    };
    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(awaitTask(Export::writeExportData(&segments, store.get(), store.get(), clock,
                                                   buffer, progress)),
                 Export::Cancelled);
    // The buffer holds whatever was written before the stop, but not the document's closing brace
    // and newline.
    EXPECT_FALSE(written.endsWith("}\n"));
}

TEST(DataExportRecords, SegmentKeysFollowWhatTheSegmentHolds) {
    auto gap = segment(0);
    // A gap with no application leaves out the application key, and its start of 0 comes out as
    // the bare date offset.
    const QJsonObject gapRecord = recordOf(Export::segmentRecord(gap));
    EXPECT_EQ(keysOf(gapRecord),
              (QStringList{"context", "end", "evidence", "gapReason", "id", "kind", "origin",
                           "start", "timeZoneIdentifier", "timeZoneSecondsFromGMT"}));
    EXPECT_EQ(gapRecord.value("context"), QJsonObject({{"kind", "none"}}));
    EXPECT_EQ(gapRecord.value("gapReason"), "systemSleep");
    EXPECT_EQ(gapRecord.value("timeZoneSecondsFromGMT"), -18000);
    EXPECT_EQ(gapRecord.value("start"), 978'307'200.0);

    // A document title with empty text still writes "text" as an empty string, and a start of 0.5
    // keeps its fraction in the date.
    auto work = segment(0.5, FocusedContext::documentTitle(QString()));
    work.kind = ActivityKind::work;
    work.gapReason.reset();
    work.application =
        ApplicationIdentity{QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files")};
    const QJsonObject workRecord = recordOf(Export::segmentRecord(work));
    EXPECT_FALSE(workRecord.contains("gapReason"));
    EXPECT_EQ(workRecord.value("context"), QJsonObject({{"kind", "document"}, {"text", ""}}));
    EXPECT_EQ(workRecord.value("application"),
              QJsonObject({{"bundleIdentifier", "org.gnome.Nautilus"}, {"displayName", "Files"}}));
    EXPECT_EQ(workRecord.value("start"), 978'307'200.5);
    // Slashes in context text are written unescaped, and the parsed value shows them unchanged.
    EXPECT_EQ(recordOf(Export::segmentRecord(segment(0, FocusedContext::windowTitle("a/b"))))
                  .value("context"),
              QJsonObject({{"kind", "window"}, {"text", "a/b"}}));
}

// The long lists skip JsonValue; what they write must be exactly what it writes.
TEST(DataExportRecords, StraightWrittenRecordsAreTheirJsonValuesText) {
    // The title mixes quotes, backslash, newline, a control character, accented letters and a
    // character outside the 16-bit range, to cover every escaping branch of the straight writer.
    auto work =
        segment(0.125, FocusedContext::windowTitle(QStringLiteral("Ünïcode \"q\" \\ \n\x01 𝄞")));
    work.kind = ActivityKind::work;
    work.gapReason.reset();
    work.application =
        ApplicationIdentity{QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Fïles")};
    work.browserDomain = BrowserDomain::fromHost(QStringLiteral("example.org"));
    // A negative start and a fixed lower-case identifier check date sign handling and the
    // upper-case identifier output.
    auto document = segment(-1e9, FocusedContext::documentTitle(QString()));
    document.id = QUuid("{0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3}");
    for (const ActivitySegment& s : {segment(0), work, document}) {
        QByteArray straight;
        // The last argument is the indent depth. Both writers must give the same bytes at the same
        // nesting.
        Export::appendSegmentRecord(straight, s, 2);
        QByteArray encoded;
        Export::segmentRecord(s).encode(encoded, 2);
        EXPECT_EQ(straight, encoded);
    }
    const AttributionAssignment assignment{QUuid::createUuid(), QUuid::createUuid(), true};
    // One review with an assignment and one without, so the optional key is both present and
    // absent.
    for (const SegmentReview& review :
         {SegmentReview{assignment, false, true}, SegmentReview{std::nullopt, true, false}}) {
        const QUuid id = QUuid::createUuid();
        QByteArray straight;
        Export::appendSegmentReviewRecord(straight, id, review, 2);
        QByteArray encoded;
        Export::segmentReviewRecord(id, review).encode(encoded, 2);
        EXPECT_EQ(straight, encoded);
    }
}

TEST(DataExportRecords, OptionalKeysAreLeftOutNeverNull) {
    const AttributionAssignment assignment{QUuid::createUuid(), QUuid::createUuid(), false};
    // Without an assignment, the review record keeps only its identifier and the two flags.
    EXPECT_EQ(keysOf(recordOf(Export::segmentReviewRecord(
                  QUuid::createUuid(), SegmentReview{std::nullopt, true, true}))),
              (QStringList{"isConfirmed", "isIgnored", "segmentID"}));

    const auto rule = AttributionRule{
        QUuid::createUuid(),
        false,
        -3,
        *RuleMatch::make(std::nullopt, BrowserDomain::fromHost(QStringLiteral("example.org")),
                         std::nullopt),
        assignment.clientID,
        assignment.projectID,
        false};
    // The match holds only the criterion that was set. A false override is still written, because
    // only an absent override is left out.
    const QJsonObject ruleRecord = recordOf(Export::attributionRuleRecord(rule));
    EXPECT_EQ(ruleRecord.value("match"), QJsonObject({{"browserDomain", "example.org"}}));
    EXPECT_EQ(ruleRecord.value("billableOverride"), false);
    EXPECT_EQ(ruleRecord.value("priority"), -3);
    auto withoutOverride = rule;
    withoutOverride.billableOverride.reset();
    EXPECT_FALSE(
        recordOf(Export::attributionRuleRecord(withoutOverride)).contains("billableOverride"));

    // Empty billing defaults leave a client billing record with nothing but its key.
    EXPECT_EQ(keysOf(recordOf(Export::clientBillingRecord(QUuid::createUuid(), {}))),
              QStringList{"clientID"});
    EXPECT_EQ(recordOf(Export::billingSettingsRecord({})), QJsonObject());

    ExportSnapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.format = ExportFormat::copySummary;
    snapshot.mode = ExportMode::summarized;
    // Day identifiers join the zone name and the start seconds with '#', and the seconds keep one
    // decimal place, as in "UTC#86400.0".
    snapshot.rangeStart = snapshot.rangeEnd = LocalDay{Instant(86'400), QStringLiteral("UTC")};
    snapshot.clientFilterID = QUuid::createUuid();
    const QJsonObject snapshotRecord = recordOf(Export::snapshotRecord(snapshot));
    EXPECT_TRUE(snapshotRecord.contains("clientFilterID"));
    for (const char* absent : {"clientFilterName", "projectFilterID", "projectFilterName"})
        EXPECT_FALSE(snapshotRecord.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(snapshotRecord.value("format"), "copy-summary");
    EXPECT_EQ(snapshotRecord.value("mode"), "summarized");
    EXPECT_EQ(snapshotRecord.value("rangeStartDayID"), "UTC#86400.0");
    // A snapshot with no lines still writes an empty lines array, and its totals object lists all
    // five counters.
    EXPECT_EQ(snapshotRecord.value("lines"), QJsonArray());
    EXPECT_EQ(keysOf(snapshotRecord.value("totals").toObject()),
              (QStringList{"actualSeconds", "billableBilledSeconds", "billedSeconds",
                           "nonBillableBilledSeconds", "unpricedLineCount"}));
}

TEST_F(DataExport, ListsAreOrderedByTheirOwnKeysNotAsTheStoreGaveThem) {
    // Identifiers are chosen so that their text order is low, middle, high.
    const auto calendar = calendarIn("Europe/Berlin");
    const QUuid low("{00000000-0000-0000-0000-00000000000a}");
    const QUuid middle("{80000000-0000-0000-0000-000000000000}");
    const QUuid high("{f0000000-0000-0000-0000-000000000000}");
    const RuleMatch match =
        *RuleMatch::make(QStringLiteral("org.gnome.Terminal"), std::nullopt, std::nullopt);
    // Each list is saved in an order the document does not keep.
    for (const ExclusionRule& rule :
         {ExclusionRule{high, true, 10, match}, ExclusionRule{middle, true, 2, match},
          ExclusionRule{low, true, 10, match}})
        awaitTask(store->saveExclusionRule(rule));
    // Clients sort by name, then by identifier text: "Able" (middle), then "Acme" for low before
    // high.
    for (const Client& client : {Client{high, QStringLiteral("Acme"), false, std::nullopt},
                                 Client{low, QStringLiteral("Acme"), false, std::nullopt},
                                 Client{middle, QStringLiteral("Able"), false, std::nullopt}})
        awaitTask(store->saveClient(client));
    // Start seconds compare as text: "…#9.0" sorts after "…#10.0".
    for (const ReviewedDayApproval& approval :
         {ReviewedDayApproval{LocalDay{Instant(9), QStringLiteral("UTC")}, {}, Instant(0)},
          ReviewedDayApproval{LocalDay{Instant(10), QStringLiteral("UTC")}, {}, Instant(0)},
          ReviewedDayApproval{
              LocalDay{Instant(5), QStringLiteral("Asia/Tokyo")}, {}, Instant(0)}}) {
        ReviewedLayerMutation mutation;
        mutation.approval = approval;
        awaitTask(store->applyReviewedLayerMutation(mutation));
    }
    // Snapshots sort by creation time, so older (high) comes before newer (low), even though
    // identifier order and save order would put newer first.
    ExportSnapshot older, newer;
    older.id = high;
    older.createdAt = Instant(100);
    newer.id = low;
    newer.createdAt = Instant(200);
    awaitTask(store->recordExportSnapshot(newer));
    awaitTask(store->recordExportSnapshot(older));
    const QList<ReviewedSourceSlice> slices = {ReviewedSourceSlice{high, Instant(0), Instant(5)},
                                               ReviewedSourceSlice{low, Instant(5), Instant(10)}};
    ReviewedLayerMutation item;
    item.upserts = {ReviewedWorkItem(low, calendar.day(Instant(0)), Instant(0), Instant(10),
                                     ReviewedItemOrigin::observedReviewed,
                                     AttributionAssignment{low, high, true}, std::nullopt, slices,
                                     ReviewedItemDisposition::included, calendar)};
    awaitTask(store->applyReviewedLayerMutation(item));

    const QJsonObject document = parsed(exported());

    // Numbers are read with toInt and turned into text, so priorities and identifiers compare as
    // one string list.
    const auto field = [&](const char* list, const char* key) {
        QStringList values;
        for (const auto& value : document.value(QLatin1String(list)).toArray()) {
            const auto v = value.toObject().value(QLatin1String(key));
            values.append(v.isString() ? v.toString() : QString::number(v.toInt()));
        }
        return values;
    };
    EXPECT_EQ(field("exclusionRules", "priority"), (QStringList{"2", "10", "10"}));
    EXPECT_EQ(field("exclusionRules", "id"),
              (QStringList{uuidText(middle), uuidText(low), uuidText(high)}));
    EXPECT_EQ(field("clients", "id"),
              (QStringList{uuidText(middle), uuidText(low), uuidText(high)}));
    EXPECT_EQ(field("dayApprovals", "dayID"),
              (QStringList{"Asia/Tokyo#5.0", "UTC#10.0", "UTC#9.0"}));
    EXPECT_EQ(field("exportSnapshots", "id"), (QStringList{uuidText(high), uuidText(low)}));
    // Slices keep the item's own order (by start), not identifier order.
    QStringList sliceIDs;
    for (const auto& slice :
         document.value("reviewedItems").toArray()[0].toObject().value("slices").toArray())
        sliceIDs.append(slice.toObject().value("segmentID").toString());
    EXPECT_EQ(sliceIDs,
              (QStringList{uuidText(slices[0].segmentID), uuidText(slices[1].segmentID)}));
}

TEST_F(DataExport, TheDocumentNamesTheApplicationsVersion) {
    // The version is global application state. It is cleared after the export so later tests see
    // the default "0" again.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2"));
    const QJsonObject document = parsed(exported());
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(document.value("appVersion"), "1.2");
}

TEST(JsonEncoding, TextsAndKeysAreWrittenByTheirOwnRules) {
    const JsonValue value = JsonObjectBuilder()
                                .set("b", JsonValue::text(QStringLiteral("q\"\\/\n\t\x01é")))
                                .set("B", JsonValue::array(JsonValue::Array{}))
                                .set("a", JsonValue::object({}))
                                .build();
    EXPECT_EQ(value.encoded(), QByteArray("{\n  \"B\" : [],\n  \"a\" : {},\n  \"b\" : "
                                          "\"q\\\"\\\\/\\n\\t\\u0001\xC3\xA9\"\n}\n"));

    // Code point order: U+10000 (a surrogate pair in UTF-16) comes after U+FFFD.
    JsonValue::Object members;
    // In UTF-16, U+10000 starts with the high surrogate 0xD800, which is below 0xFFFD. Sorting by
    // code point puts U+FFFD first instead.
    members.emplace_back(QString::fromUcs4(U"\U00010000"), JsonValue::integer(1));
    members.emplace_back(QString::fromUcs4(U"\uFFFD"), JsonValue::integer(2));
    EXPECT_TRUE(JsonValue::object(members).encoded().startsWith("{\n  \"\xEF\xBF\xBD\""));

    // Decimals keep their sign and digits as written, and dates add the same offset as exportedAt:
    // 0.125 becomes 978307200.125.
    EXPECT_EQ(JsonValue::decimal(decimal("-0.5")).encoded(), "-0.5\n");
    EXPECT_EQ(JsonValue::date(Instant(0.125)).encoded(), "978307200.125\n");
    // NaN has no JSON form, so encoding refuses it with an error instead of writing text.
    EXPECT_THROW(JsonValue::number(std::nan("")), JsonEncodingError);
}

} // namespace
