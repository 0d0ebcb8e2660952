#include "ReviewBlockTestData.h"
#include "billing/BilledTime.h"
#include "review/engine/DayReading.h"
#include "review/engine/ReadyToBillEligibility.h"
#include "review/engine/WorkBlockBuilder.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

const QString kEditor = QStringLiteral("org.example.Editor");
const QString kBrowser = QStringLiteral("org.example.Browser");

Decimal dec(const char* text) {
    return *Decimal::fromPlainText(QString::fromLatin1(text));
}

BillingCurrency euro() {
    return *BillingCurrency::fromText(u"EUR");
}

// One test day (2026-03-10 in Berlin, from 09:00) with the catalog's clients and projects.
class DayReadingTest : public ::testing::Test {
protected:
    Catalog catalog;
    DayReadingInputs inputs;
    LocalDay day = calendar().day(at(0));

    DayReadingTest() {
        inputs.days = {day};
        inputs.clients = catalog.clients;
        inputs.projects = catalog.projects;
    }

    AttributionAssignment assignment(QUuid project, bool billable = true) const {
        for (const Project& p : catalog.projects) {
            if (p.id == project)
                return AttributionAssignment{p.clientID, p.id, billable};
        }
        return AttributionAssignment{id(0xDEAD), project, billable};
    }

    ReviewedDayLine lineOf(const ReviewedWorkItem& item) const {
        QHash<QUuid, QString> clientNames, projectNames;
        for (const Client& c : catalog.clients)
            clientNames.insert(c.id, c.name);
        for (const Project& p : catalog.projects)
            projectNames.insert(p.id, p.name);
        return reviewedLine(item, clientNames, projectNames, inputs.clientBilling,
                            inputs.projectBilling, inputs.billingSettings);
    }

    // A manual item of `seconds` starting at the test base.
    ReviewedWorkItem lasting(double seconds, QUuid project) const {
        return manualItem(id(0x11), 0, seconds, assignment(project));
    }

    QList<ReviewedDayReading> read() const {
        return dayReading(inputs, calendar(), std::nullopt).readings;
    }

    // One export of `exported` alone, at revision "r".
    ExportSnapshot exportOf(const LocalDay& exported) const {
        ExportSnapshot snapshot;
        snapshot.id = id(0x81);
        snapshot.days = {
            ExportDayRevision{exported.id(), exported.start, exported.timeZoneIdentifier, "r"}};
        return snapshot;
    }

    // Three days (the test day and the two after it, out of order) whose segments and reviewed
    // work reach across midnights: one segment spans all three days and two days' reviewed
    // work cuts into it.
    void shareWorkAcrossThreeDays() {
        constexpr double midnight = 15 * 3600; // from the test base to the next local midnight
        constexpr double dayLength = 86400;
        const LocalDay next = calendar().nextDay(day);
        const LocalDay afterNext = calendar().nextDay(next);
        inputs.days = {afterNext, day, next};
        inputs.attributionRules = {rule(id(0x51), 0, appMatch(kEditor), catalog.c1, catalog.p1)};
        // Out of order: one across two midnights, others ending or starting at one.
        inputs.segments = {
            work(id(13), kBrowser, midnight + dayLength + 7200, midnight + dayLength + 9000),
            work(id(10), kEditor, midnight - 3600, midnight + dayLength + 3600),
            work(id(11), kBrowser, midnight - 7200, midnight - 3600),
            work(id(12), kEditor, midnight + dayLength + 3600, midnight + dayLength + 7200),
            work(id(15), kBrowser, midnight + 2 * dayLength - 600, midnight + 2 * dayLength),
            work(id(14), kBrowser, 0, 600),
        };
        // Reviewed work of each day, two of them cutting into the segment all three days share.
        inputs.reviewedItems = {
            reviewedItem(id(1), id(10), midnight - 600, midnight, assignment(catalog.p2)),
            reviewedItem(id(4), id(10), midnight + 600, midnight + 1200, assignment(catalog.p1)),
            reviewedItem(id(2), id(12), midnight + dayLength + 3600, midnight + dayLength + 4000,
                         assignment(catalog.p3)),
            manualItem(id(3), midnight + dayLength + 100, midnight + dayLength + 200,
                       assignment(catalog.p4))};
    }
};

} // namespace

TEST_F(DayReadingTest, RoundsEachReviewedItemUnderItsPolicy) {
    struct Case {
        RoundingPolicy policy;
        double seconds;
        int tracked;
        int billed;
    };
    const Case cases[] = {
        {RoundingPolicy::nearestSixMinutes, 179, 179, 0},
        {RoundingPolicy::nearestSixMinutes, 180, 180, 360},
        {RoundingPolicy::nearestSixMinutes, 539, 539, 360},
        {RoundingPolicy::nearestSixMinutes, 540, 540, 720},
        {RoundingPolicy::upToNextSixMinutes, 1, 1, 360},
        {RoundingPolicy::upToNextSixMinutes, 360, 360, 360},
        {RoundingPolicy::upToNextSixMinutes, 361, 361, 720},
        {RoundingPolicy::nearestFifteenMinutes, 449, 449, 0},
        {RoundingPolicy::nearestFifteenMinutes, 450, 450, 900},
        {RoundingPolicy::upToNextFifteenMinutes, 901, 901, 1800},
        {RoundingPolicy::exact, 59.5, 60, 60},
        {RoundingPolicy::exact, 59.4, 59, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.policy).toStdString() << " " << c.seconds);
        inputs.billingSettings.defaultRounding = c.policy;
        const ReviewedDayLine line = lineOf(lasting(c.seconds, catalog.p1));
        EXPECT_EQ(line.trackedSeconds, Decimal(c.tracked));
        EXPECT_EQ(line.billedSeconds, Decimal(c.billed));
    }
    EXPECT_EQ(trackedSecondsOf(0), Decimal());
    EXPECT_EQ(trackedSecondsOf(-5), Decimal());
    EXPECT_EQ(billedSecondsOf(Decimal(), RoundingPolicy::upToNextSixMinutes), Decimal());
    // Seconds with a fraction, or beyond a machine word, round as decimals to the same rule.
    struct Direct {
        RoundingPolicy policy;
        const char* tracked;
        const char* billed;
    };
    const Direct direct[] = {
        {RoundingPolicy::nearestSixMinutes, "179.99", "0"},
        {RoundingPolicy::nearestSixMinutes, "539.5", "360"},
        {RoundingPolicy::nearestSixMinutes, "540.5", "720"},
        {RoundingPolicy::upToNextSixMinutes, "360.001", "720"},
        {RoundingPolicy::upToNextFifteenMinutes, "0.5", "900"},
        {RoundingPolicy::nearestFifteenMinutes, "90000000000000000000450",
         "90000000000000000000900"},
        {RoundingPolicy::upToNextSixMinutes, "36000000000000000000001", "36000000000000000000360"},
        {RoundingPolicy::nearestSixMinutes, "3600000000", "3600000000"},
        {RoundingPolicy::upToNextSixMinutes, "3600000001", "3600000360"},
    };
    for (const Direct& d : direct) {
        SCOPED_TRACE(testing::Message() << rawValue(d.policy).toStdString() << " " << d.tracked);
        EXPECT_EQ(
            billedSecondsOf(*Decimal::fromPlainText(QString::fromLatin1(d.tracked)), d.policy),
            *Decimal::fromPlainText(QString::fromLatin1(d.billed)));
    }
}

TEST_F(DayReadingTest, PricesBillableReviewedWorkWithTheHoursBeforeTheRate) {
    inputs.billingSettings = {euro(), RoundingPolicy::nearestSixMinutes};
    inputs.clientBilling.insert(catalog.c1, ClientBillingDefaults{Decimal(150), std::nullopt});
    const ReviewedDayLine line = lineOf(lasting(1000, catalog.p1));
    EXPECT_EQ(line.billedSeconds, Decimal(1080));
    EXPECT_EQ(line.amount, Decimal(45));
    EXPECT_EQ(line.clientID, catalog.c1);
    EXPECT_EQ(line.projectID, catalog.p1);
    EXPECT_EQ(line.clientName, QStringLiteral("Client one"));
    EXPECT_EQ(line.projectName, QStringLiteral("One"));
    EXPECT_TRUE(line.isBillable);
    EXPECT_TRUE(line.isReviewed);
    // Rounded to nothing, still priced: at 0.
    EXPECT_EQ(lineOf(lasting(179, catalog.p1)).amount, Decimal());

    inputs.billingSettings.defaultRounding = RoundingPolicy::exact;
    inputs.projectBilling.insert(catalog.p2, ProjectBillingOverrides{dec("87.50"), std::nullopt});
    EXPECT_EQ(lineOf(lasting(900, catalog.p2)).amount, dec("21.875"));
    // 100 s at 7 an hour: 100 ÷ 3600 is rounded to 38 digits before the rate multiplies it.
    inputs.projectBilling.insert(catalog.p2, ProjectBillingOverrides{Decimal(7), std::nullopt});
    EXPECT_EQ(lineOf(lasting(100, catalog.p2)).amount, Decimal(7) * (Decimal(100) / Decimal(3600)));
    EXPECT_NE(lineOf(lasting(100, catalog.p2)).amount, (Decimal(7) * Decimal(100)) / Decimal(3600));
}

TEST_F(DayReadingTest, AmountsNeedABillableAssignmentARateAndACurrency) {
    inputs.billingSettings = {euro(), std::nullopt};
    // No rate anywhere.
    EXPECT_EQ(lineOf(lasting(900, catalog.p1)).amount, std::nullopt);
    inputs.clientBilling.insert(catalog.c1, ClientBillingDefaults{Decimal(100), std::nullopt});
    EXPECT_EQ(lineOf(lasting(900, catalog.p1)).amount, Decimal(25));
    // Not billable.
    EXPECT_EQ(lineOf(manualItem(id(0x11), 0, 900, assignment(catalog.p1, false))).amount,
              std::nullopt);
    // No currency.
    inputs.billingSettings.currency.reset();
    EXPECT_EQ(lineOf(lasting(900, catalog.p1)).amount, std::nullopt);
}

TEST_F(DayReadingTest, RateAndRoundingFallBackIndependently) {
    inputs.billingSettings = {euro(), RoundingPolicy::nearestSixMinutes};
    inputs.projectBilling.insert(catalog.p1, ProjectBillingOverrides{Decimal(200), std::nullopt});
    inputs.clientBilling.insert(
        catalog.c1, ClientBillingDefaults{Decimal(100), RoundingPolicy::upToNextFifteenMinutes});
    const ReviewedDayLine line = lineOf(lasting(901, catalog.p1));
    EXPECT_EQ(line.billedSeconds, Decimal(1800));
    EXPECT_EQ(line.amount, Decimal(100)); // 200 an hour for half an hour

    inputs.billingSettings.defaultRounding.reset();
    EXPECT_EQ(lineOf(lasting(901, catalog.p4)).billedSeconds, Decimal(901)); // exact
}

TEST_F(DayReadingTest, LinesForReviewedItemsThenForBlocksNotSetAside) {
    inputs.billingSettings = {euro(), RoundingPolicy::upToNextFifteenMinutes};
    inputs.clientBilling.insert(catalog.c1, ClientBillingDefaults{Decimal(100), std::nullopt});
    inputs.attributionRules = {rule(id(0x51), 0, appMatch(kEditor), catalog.c1, catalog.p1)};
    inputs.segments = {work(id(10), kEditor, 0, 1000), work(id(11), kBrowser, 1000, 2000),
                       work(id(12), QStringLiteral("org.example.Mail"), 2000, 3000),
                       work(id(13), kEditor, 4000, 5000)};
    inputs.reviews.insert(id(12), SegmentReview{std::nullopt, true, false});
    const ReviewedWorkItem item = reviewedItem(id(1), id(13), 4000, 5000, assignment(catalog.p2));
    const ReviewedWorkItem ignored = manualItem(id(2), 6000, 7000, assignment(catalog.p3));
    inputs.reviewedItems = {item, ignored.revised(std::nullopt, std::nullopt,
                                                  ReviewedItemDisposition::ignored, calendar())};

    const QList<ReviewedDayReading> readings = read();
    ASSERT_EQ(readings.size(), 1);
    const ReviewedDayReading& reading = readings.first();
    EXPECT_EQ(reading.day, day);
    EXPECT_EQ(reading.items, inputs.reviewedItems);
    EXPECT_EQ(reading.currency, euro());
    ASSERT_EQ(reading.lines.size(), 3);

    EXPECT_TRUE(reading.lines[0].isReviewed);
    EXPECT_EQ(reading.lines[0].projectID, catalog.p2);
    EXPECT_EQ(reading.lines[0].billedSeconds, Decimal(1800));

    // The rules' block: billed as tracked and never priced, though billable at a rate.
    const ReviewedDayLine& ruled = reading.lines[1];
    EXPECT_FALSE(ruled.isReviewed);
    EXPECT_TRUE(ruled.isBillable);
    EXPECT_EQ(ruled.projectName, QStringLiteral("One"));
    EXPECT_EQ(ruled.trackedSeconds, Decimal(1000));
    EXPECT_EQ(ruled.billedSeconds, Decimal(1000));
    EXPECT_EQ(ruled.amount, std::nullopt);

    // The unassigned block; the ignored one gives no line.
    const ReviewedDayLine expectedUnassigned{std::nullopt, std::nullopt,  std::nullopt,
                                             std::nullopt, Decimal(1000), Decimal(1000),
                                             false,        false,         std::nullopt};
    EXPECT_EQ(reading.lines[2], expectedUnassigned);

    EXPECT_FALSE(reading.isReady);
    EXPECT_EQ(reading.notReadyReason, sentence(ReadyToBillBlocker::unassignedWork));
}

TEST_F(DayReadingTest, ReadinessNeedsAnApprovalOfTheFreshRevision) {
    const ReviewedWorkItem item = reviewedItem(id(1), id(10), 0, 600, assignment(catalog.p1));
    inputs.reviewedItems = {item};
    const ReviewedDayRevision fresh = dayRevision({item}, {});

    inputs.approvals.insert(day.id(), ReviewedDayApproval{day, fresh, at(10000)});
    ReviewedDayReading reading = read().first();
    EXPECT_TRUE(reading.isReady);
    EXPECT_EQ(reading.revision, fresh);
    EXPECT_EQ(reading.notReadyReason, std::nullopt);

    // A stale approval: not ready, and no blocker to name.
    inputs.approvals.insert(day.id(),
                            ReviewedDayApproval{day, ReviewedDayRevision{"0"}, at(10000)});
    reading = read().first();
    EXPECT_FALSE(reading.isReady);
    EXPECT_EQ(reading.notReadyReason, std::nullopt);

    // Stale, with a blocker: its sentence.
    inputs.reviewedItems << reviewedItem(id(2), id(11), 300, 900, assignment(catalog.p1));
    reading = read().first();
    EXPECT_FALSE(reading.isReady);
    EXPECT_EQ(reading.notReadyReason, sentence(ReadyToBillBlocker::overlappingReviewedWork));
}

TEST_F(DayReadingTest, DaysWithoutLinesStillGetAReading) {
    // Only ignored items: the items, no lines.
    inputs.reviewedItems = {reviewedItem(id(1), id(10), 0, 600, assignment(catalog.p1),
                                         ReviewedItemDisposition::ignored)};
    ReviewedDayReading reading = read().first();
    EXPECT_EQ(reading.items.size(), 1);
    EXPECT_TRUE(reading.lines.isEmpty());
    EXPECT_EQ(reading.notReadyReason, sentence(ReadyToBillBlocker::noIncludedWork));

    // Segments the builder excludes entirely.
    inputs.reviewedItems.clear();
    inputs.segments = {work(id(10), kEditor, 0, 1000)};
    inputs.exclusionRules = {exclusion(id(0x61), appMatch(kEditor))};
    const QList<ReviewedDayReading> excluded = read();
    ASSERT_EQ(excluded.size(), 1);
    EXPECT_TRUE(excluded.first().lines.isEmpty());

    // Brief activity is no block: it neither gives a line nor counts as work to make ready.
    inputs.exclusionRules.clear();
    inputs.segments = {work(id(10), kEditor, 0, 30)};
    const ReviewedDayReading brief = read().first();
    EXPECT_TRUE(brief.lines.isEmpty());
    EXPECT_EQ(brief.revision, dayRevision({}, {}));
    EXPECT_EQ(brief.notReadyReason, sentence(ReadyToBillBlocker::noIncludedWork));
}

TEST_F(DayReadingTest, ReadsOnlyDaysWithActivityInDayOrderWithTheirLatestExport) {
    const LocalDay next = calendar().nextDay(day);
    const LocalDay afterNext = calendar().nextDay(next);
    const LocalDay before = calendar().previousDay(day);
    inputs.days = {afterNext, next, before, day};
    // Seconds from the test base to the next local midnight.
    constexpr double midnight = 15 * 3600;
    inputs.segments = {work(id(10), kEditor, midnight - 600, midnight + 600)};
    inputs.reviewedItems = {manualItem(id(1), 0, 600, assignment(catalog.p1))};

    auto snapshot = [](QUuid snapshotID, const QList<LocalDay>& days) {
        ExportSnapshot s;
        s.id = snapshotID;
        for (const LocalDay& d : days)
            s.days.append(ExportDayRevision{d.id(), d.start, d.timeZoneIdentifier, QString()});
        return s;
    };
    inputs.exportSnapshots = {snapshot(id(0x81), {next}), snapshot(id(0x82), {day, next}),
                              snapshot(id(0x83), {before, afterNext}), snapshot(id(0x84), {})};

    const DayReadingResult result = dayReading(inputs, calendar(), std::nullopt);
    ASSERT_EQ(result.readings.size(), 2);
    EXPECT_EQ(result.readings[0].day, day);
    EXPECT_EQ(result.readings[1].day, next);
    // A segment across midnight (capture cuts them there) is handed to both days.
    EXPECT_EQ(result.readings[0].lines.size(), 2);
    EXPECT_EQ(result.readings[1].lines.size(), 1);
    EXPECT_EQ(result.latestExportByDay.size(), 2);
    EXPECT_EQ(result.latestExportByDay.value(day.id()).id, id(0x82));
    EXPECT_EQ(result.latestExportByDay.value(next.id()).id, id(0x81));
}

// Each day is built from its own segments and only the reviewed work near them, yet reads
// exactly as a build from the whole period's segments and items would.
TEST_F(DayReadingTest, EachDayReadsAsBuiltFromTheWholePeriod) {
    shareWorkAcrossThreeDays();

    QHash<QUuid, QString> clientNames, projectNames;
    for (const Client& c : catalog.clients)
        clientNames.insert(c.id, c.name);
    for (const Project& p : catalog.projects)
        projectNames.insert(p.id, p.name);
    const WorkBlockBuilder builder(
        calendar(),
        AttributionEngine(AttributionEngine::precedenceOrder(inputs.attributionRules),
                          AssignmentDirectory(inputs.clients, inputs.projects)),
        ExclusionEngine(), std::nullopt);

    const QList<ReviewedDayReading> readings = read();
    ASSERT_EQ(readings.size(), 3);
    for (const ReviewedDayReading& reading : readings) {
        SCOPED_TRACE(reading.day.id().toStdString());
        const Instant end = calendar().nextDay(reading.day).start;
        QList<ActivitySegment> segments;
        for (const ActivitySegment& s : std::as_const(inputs.segments)) {
            if (s.start < end && s.end > reading.day.start)
                segments.append(s);
        }
        QList<ReviewedWorkItem> items;
        QList<ReviewedDayLine> lines;
        for (const ReviewedWorkItem& item : std::as_const(inputs.reviewedItems)) {
            if (item.day() == reading.day) {
                items.append(item);
                lines.append(lineOf(item));
            }
        }
        const QList<WorkBlock> blocks =
            builder.build(segments, inputs.reviews, inputs.reviewedItems).blocks;
        for (const WorkBlock& block : blocks)
            lines.append(blockLine(block, clientNames, projectNames));
        EXPECT_EQ(reading.revision, dayRevision(items, blocks));
        EXPECT_EQ(reading.items, items);
        EXPECT_EQ(reading.lines, lines);
    }
}

// A long period read a stretch of days at a time, each stretch with only the segments read
// for it, reads exactly as one call over the whole period: the segment all three days share and
// the other days' reviewed work cutting into it reach every stretch. So it does whether the
// caller keeps the stretch's segments or hands them over (the reading then moves a segment no
// later day needs instead of copying it, and the shared one must still reach every day).
TEST_F(DayReadingTest, APeriodReadStretchByStretchReadsAsOneCall) {
    shareWorkAcrossThreeDays();
    inputs.exportSnapshots = {exportOf(day)};
    const DayReadingResult whole = dayReading(inputs, calendar(), std::nullopt);
    ASSERT_EQ(whole.readings.size(), 3);

    const LocalDay next = calendar().nextDay(day);
    const LocalDay afterNext = calendar().nextDay(next);
    const QList<QList<LocalDay>> splits[] = {{{day}, {next}, {afterNext}},
                                             {{day, next}, {afterNext}},
                                             {{day}, {next, afterNext}},
                                             {{day, next, afterNext}}};
    QList<std::pair<QList<QList<LocalDay>>, bool>> cases;
    for (const bool handedOver : {false, true}) {
        for (const QList<QList<LocalDay>>& stretches : splits)
            cases.append({stretches, handedOver});
    }
    for (const auto& [stretches, handedOver] : std::as_const(cases)) {
        SCOPED_TRACE(stretches.size());
        SCOPED_TRACE(handedOver ? "segments handed over" : "segments kept");
        DayReadingResult result;
        for (const QList<LocalDay>& days : stretches) {
            // What the store gives for the stretch: the segments overlapping it, by start.
            const Instant end = calendar().nextDay(days.last()).start;
            QList<ActivitySegment> segments;
            for (const ActivitySegment& s : std::as_const(inputs.segments)) {
                if (s.start < end && s.end > days.first().start)
                    segments.append(s);
            }
            // And the reviewed work overlapping the stretch's items interval, as the store
            // gives it: enough for the readings, though not the period's.
            const std::optional<DateInterval> itemsInterval =
                reviewedItemsIntervalOfStretch(days, segments, calendar());
            ASSERT_TRUE(itemsInterval);
            DayReadingInputs stretchInputs = inputs;
            stretchInputs.reviewedItems.clear();
            for (const ReviewedWorkItem& item : std::as_const(inputs.reviewedItems)) {
                if (item.start() < itemsInterval->end && item.end() > itemsInterval->start)
                    stretchInputs.reviewedItems.append(item);
            }
            if (handedOver) {
                appendDayReadings(result,
                                  dayReadingOfStretch(stretchInputs, days, std::move(segments),
                                                      calendar(), std::nullopt));
            } else {
                // A list the caller keeps is left as it was.
                const QList<ActivitySegment> before(segments.cbegin(), segments.cend());
                appendDayReadings(result, dayReadingOfStretch(stretchInputs, days, segments,
                                                              calendar(), std::nullopt));
                EXPECT_EQ(segments, before);
            }
        }
        EXPECT_EQ(result, whole);
    }
}

// Leaving out the revisions no one compares changes nothing else: readiness, lines, reasons
// and exports read the same, and the approved and the exported day keep their revision.
TEST_F(DayReadingTest, RevisionsOnlyWhereComparedLeaveEverythingElseAsItWas) {
    const LocalDay next = calendar().nextDay(day);
    const LocalDay afterNext = calendar().nextDay(next);
    constexpr double dayLength = 86400;
    inputs.days = {day, next, afterNext};
    inputs.segments = {work(id(10), kEditor, 0, 1800),
                       work(id(11), kEditor, dayLength, dayLength + 1800),
                       work(id(12), kBrowser, 2 * dayLength, 2 * dayLength + 1800)};
    inputs.reviewedItems = {reviewedItem(id(1), id(10), 0, 900, assignment(catalog.p1))};
    inputs.exportSnapshots = {exportOf(next)};

    const DayReadingResult everyDay = dayReading(inputs, calendar(), std::nullopt);
    ASSERT_EQ(everyDay.readings.size(), 3);
    for (const bool approvedAtTheFreshRevision : {true, false}) {
        SCOPED_TRACE(approvedAtTheFreshRevision);
        inputs.approvals.insert(day.id(), ReviewedDayApproval{day,
                                                              approvedAtTheFreshRevision
                                                                  ? everyDay.readings[0].revision
                                                                  : ReviewedDayRevision{"0"},
                                                              at(10000)});
        DayReadingInputs all = inputs;
        all.revisions = DayRevisionNeed::everyDay;
        DayReadingResult expected = dayReading(all, calendar(), std::nullopt);
        expected.readings[2].revision = ReviewedDayRevision{};
        inputs.revisions = DayRevisionNeed::comparedDaysOnly;
        EXPECT_EQ(dayReading(inputs, calendar(), std::nullopt), expected);
        EXPECT_EQ(expected.readings[0].isReady, approvedAtTheFreshRevision);
        EXPECT_FALSE(expected.readings[1].revision.value.isEmpty());
    }
}

TEST_F(DayReadingTest, ItemsBelongToTheDayTheyWereStoredWith) {
    // The same instants in another zone form another day.
    const CalendarContext london = test::calendarIn("Europe/London");
    inputs.reviewedItems = {ReviewedWorkItem(
        id(1), london.day(at(0)), at(0), at(600), ReviewedItemOrigin::manual,
        assignment(catalog.p1), std::nullopt, {}, ReviewedItemDisposition::included, london)};
    EXPECT_TRUE(read().isEmpty());
    inputs.days = {london.day(at(0))};
    EXPECT_EQ(dayReading(inputs, london, std::nullopt).readings.size(), 1);
}

TEST_F(DayReadingTest, UnknownClientsAndProjectsHaveNoNames) {
    inputs.reviewedItems = {
        manualItem(id(1), 0, 600, AttributionAssignment{id(0xE1), id(0xE2), true})};
    const ReviewedDayLine line = read().first().lines.first();
    EXPECT_EQ(line.clientID, id(0xE1));
    EXPECT_EQ(line.clientName, std::nullopt);
    EXPECT_EQ(line.projectName, std::nullopt);
}
