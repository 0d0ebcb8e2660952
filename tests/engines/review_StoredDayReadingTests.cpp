/*
 * Tests the repository form of dayReading against the pure form fed the same data. The fixture
 * writes through a PersistentReviewStore and the in-memory segment store, waiting on each
 * asynchronous call with awaitTask. dayReading is given six repository slots: the segment store
 * and the review store in the other five, or null slots to read without that source. The tests
 * check that equal inputs give equal readings, that a reading with most sources missing still
 * lists reviewed lines, and that dropping items from a reading leaves the rest of it as it was.
 */
#include "ReviewBlockTestData.h"
#include "review/engine/MultiDayReadings.h"
#include "review/engine/StoredDayReading.h"
#include "store/PersistentReviewStore.h"
#include "support/AwaitTask.h"
#include "support/InMemoryStore.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;
using marrowby::test::awaitTask;

namespace {

const QString kEditor = QStringLiteral("org.example.Editor");

// The real in-memory store: segments, the review store and its billing side on one database.
class StoredDayReadingTest : public ::testing::Test {
protected:
    test::InMemoryStore memory;
    PersistentReviewStore review{memory.container};
    Catalog catalog;
    // The day holding at(0) on the test calendar; all seeded data lies in it unless a test places
    // it later.
    LocalDay day = calendar().day(at(0));

    // Slot order matters: the first is the segment store, the one tests check through
    // stores.segments, and the review store fills the other five.
    DayReadingRepositories repositories() {
        return DayReadingRepositories{
            memory.segments.get(), &review, &review, &review, &review, &review};
    }
};

} // namespace

TEST_F(StoredDayReadingTest, ReadsTheDaysFromTheStoresAsThePureReadingDoes) {
    // Seeds every source the reading uses, then compares the stored reading over two days with the
    // pure reading built from the same values.
    for (const Client& client : catalog.clients)
        awaitTask(review.saveClient(client));
    for (const Project& project : catalog.projects)
        awaitTask(review.saveProject(project));
    const AttributionRule editorRule = rule(id(0x51), 0, appMatch(kEditor), catalog.c1, catalog.p1);
    awaitTask(review.saveAttributionRule(editorRule));
    const BillingCurrency euro = *BillingCurrency::fromText(u"EUR");
    // Billing rounds to the nearest six minutes, which the 1080 s check below relies on.
    awaitTask(review.saveBillingSettings(BillingSettings{euro, RoundingPolicy::nearestSixMinutes}));
    awaitTask(
        review.saveClientBilling(ClientBillingDefaults{Decimal(150), std::nullopt}, catalog.c1));

    const QList<ActivitySegment> segments{work(id(10), kEditor, 0, 1800),
                                          work(id(11), kEditor, 1800, 2800)};
    awaitTask(memory.segments->saveSegments(segments));
    // The reviewed item covers the second segment's span 1800–2800, so that 1000 s reads as
    // reviewed and the first 1800 s stays derived.
    const ReviewedWorkItem item = reviewedItem(id(1), id(11), 1800, 2800,
                                               AttributionAssignment{catalog.c1, catalog.p1, true});
    ReviewedLayerMutation mutation;
    mutation.upserts = {item};
    mutation.approval =
        ReviewedDayApproval{day, ReviewedDayRevision{QStringLiteral("old")}, at(9000)};
    awaitTask(review.applyReviewedLayerMutation(mutation));

    // An export recorded against the day with revision old, expected back as the day's latest
    // export.
    ExportSnapshot snapshot;
    snapshot.id = id(0x81);
    snapshot.createdAt = at(9500);
    snapshot.rangeStart = day;
    snapshot.rangeEnd = day;
    snapshot.days = {
        ExportDayRevision{day.id(), day.start, day.timeZoneIdentifier, QStringLiteral("old")}};
    awaitTask(review.recordExportSnapshot(snapshot));

    // The next day has no data; passing it first checks that asking for an empty day still matches
    // the pure reading.
    const LocalDay quiet = calendar().nextDay(day);
    const DayReadingResult stored = awaitTask(dayReading(repositories(), {quiet, day}, calendar()));

    DayReadingInputs inputs;
    inputs.days = {quiet, day};
    inputs.segments = segments;
    inputs.reviewedItems = {item};
    inputs.approvals.insert(day.id(), *mutation.approval);
    inputs.attributionRules = {editorRule};
    inputs.clients = awaitTask(review.fetchClients());
    inputs.projects = awaitTask(review.fetchProjects());
    inputs.clientBilling.insert(catalog.c1, ClientBillingDefaults{Decimal(150), std::nullopt});
    inputs.billingSettings = BillingSettings{euro, RoundingPolicy::nearestSixMinutes};
    // Snapshots are fetched over the day's whole span so the pure inputs see exactly what the
    // store holds.
    inputs.exportSnapshots =
        awaitTask(review.exportSnapshots(DateInterval{day.start, calendar().endOfDay(day)}));
    EXPECT_EQ(stored, dayReading(inputs, calendar()));

    // Two days were asked for but only the day with data has a reading.
    ASSERT_EQ(stored.readings.size(), 1);
    const ReviewedDayReading& reading = stored.readings.first();
    EXPECT_EQ(reading.day, day);
    EXPECT_FALSE(reading.isReady);
    ASSERT_EQ(reading.lines.size(), 2);
    // The reviewed 1000 s is 16.7 min, rounding to 18 min or 1080 s; at 150 per hour that is 1080
    // / 3600 * 150 = 45.
    EXPECT_EQ(reading.lines[0].billedSeconds, Decimal(1080));
    EXPECT_EQ(reading.lines[0].amount, Decimal(45));
    EXPECT_EQ(stored.latestExportByDay.value(day.id()).id, id(0x81));

    // The totals add the billed seconds of both lines, 1080 + 1800, but the amount stays 45, so
    // only the reviewed line carries an amount here.
    const ReviewedWorkTotals totals = combineDayLines(reading, catalog.c1, std::nullopt);
    EXPECT_EQ(totals.billedSeconds, Decimal(1080 + 1800));
    EXPECT_EQ(totals.amount, Decimal(45));
    EXPECT_EQ(totals.accountNames,
              (QStringList{QStringLiteral("Client one"), QStringLiteral("One")}));
}

TEST_F(StoredDayReadingTest, WithoutSegmentOrBillingStoresReadsReviewedLinesOnly) {
    awaitTask(memory.segments->saveSegments({work(id(10), kEditor, 0, 1800)}));
    const ReviewedWorkItem item =
        manualItem(id(1), 2000, 2600, AttributionAssignment{catalog.c1, catalog.p1, true});
    ReviewedLayerMutation mutation;
    mutation.upserts = {item};
    awaitTask(review.applyReviewedLayerMutation(mutation));

    // Only the fourth and fifth slots are filled: the saved segment is not read, yet the manual
    // item still gives one reviewed line, and no currency is set.
    DayReadingRepositories clientsOnly{nullptr, nullptr, nullptr, &review, &review, nullptr};
    const DayReadingResult result = awaitTask(dayReading(clientsOnly, {day}, calendar()));
    ASSERT_EQ(result.readings.size(), 1);
    EXPECT_EQ(result.readings.first().lines.size(), 1);
    EXPECT_TRUE(result.readings.first().lines.first().isReviewed);
    EXPECT_EQ(result.readings.first().currency, std::nullopt);
    // No days asked for gives no readings.
    EXPECT_TRUE(awaitTask(dayReading(clientsOnly, {}, calendar())).readings.isEmpty());
}

// A reading that lets go of the items gives the same days, lines, revisions and readiness as
// one that keeps them: over two weeks (each read on its own) and without a segment store.
TEST_F(StoredDayReadingTest, DroppingTheItemsLeavesEverythingElseOfTheReadings) {
    for (const Client& client : catalog.clients)
        awaitTask(review.saveClient(client));
    for (const Project& project : catalog.projects)
        awaitTask(review.saveProject(project));
    // Eight days on, so the second item falls in the next week and the nine days 0 to 8 span two
    // weeks.
    const double nextWeek = 8 * 86400.0;
    awaitTask(memory.segments->saveSegments(
        {work(id(10), kEditor, 0, 1800), work(id(11), kEditor, nextWeek, nextWeek + 1800)}));
    const AttributionAssignment assignment{catalog.c1, catalog.p1, true};
    ReviewedLayerMutation mutation;
    mutation.upserts = {reviewedItem(id(1), id(10), 0, 1800, assignment),
                        reviewedItem(id(2), id(11), nextWeek, nextWeek + 1800, assignment)};
    mutation.approval =
        ReviewedDayApproval{day, ReviewedDayRevision{QStringLiteral("old")}, at(9000)};
    awaitTask(review.applyReviewedLayerMutation(mutation));
    QList<LocalDay> days;
    for (int n = 0; n <= 8; ++n)
        days.append(calendar().day(at(n * 86400.0)));

    const DayReadingRepositories withoutSegments{nullptr, nullptr, nullptr,
                                                 &review, &review, nullptr};
    // Each store set and each revision need is read twice: once keeping the items, which are
    // counted and then cleared, and once with items dropped; the two results must be equal.
    for (const DayReadingRepositories& stores : {repositories(), withoutSegments}) {
        for (DayRevisionNeed revisions :
             {DayRevisionNeed::everyDay, DayRevisionNeed::comparedDaysOnly}) {
            DayReadingResult expected = awaitTask(dayReading(stores, days, calendar(), revisions));
            qsizetype keptItems = 0;
            for (ReviewedDayReading& reading : expected.readings) {
                keptItems += reading.items.size();
                reading.items = {};
            }
            // Both items are kept whether or not segments are read, one on day 0 and one on day 8,
            // so the reading covered both weeks.
            EXPECT_EQ(keptItems, 2);
            const DayReadingResult dropped = awaitTask(
                dayReading(stores, days, calendar(), revisions, DayReadingItems::dropped));
            EXPECT_EQ(dropped, expected) << (stores.segments ? "with" : "without") << " segments";
        }
    }
}
