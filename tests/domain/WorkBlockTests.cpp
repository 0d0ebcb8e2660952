#include "domain/ReviewSubject.h"
#include "domain/WorkBlock.h"
#include "domain/WorkReviewSummary.h"
#include "support/TestCalendars.h"

#include <gtest/gtest.h>

using namespace marrowby;
using marrowby::test::calendarIn;
using marrowby::test::instantAt;

namespace {

QUuid uuid(int n) {
    return QUuid::fromString(
        QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 16, QLatin1Char('0')));
}

const ApplicationIdentity kA{QStringLiteral("a"), QStringLiteral("A")};
const ApplicationIdentity kB{QStringLiteral("b"), QStringLiteral("B")};
const ApplicationIdentity kC{QStringLiteral("c"), QStringLiteral("C")};
const AttributionAssignment kAssignment{uuid(0xA), uuid(0xB), true};

WorkBlockSegment piece(int n, double start, double end, std::optional<ApplicationIdentity> app,
                       FocusedContext context = FocusedContext::none(), int source = 0) {
    ActivitySegment segment;
    segment.id = uuid(n);
    segment.start = Instant(start);
    segment.end = Instant(end);
    segment.application = std::move(app);
    segment.context = std::move(context);
    return WorkBlockSegment{segment, uuid(source ? source : n),
                            AttributionEvaluation::unattributed(), SegmentReview::unreviewed()};
}

WorkBlock block(QList<WorkBlockSegment> lineage, std::optional<AttributionAssignment> rules = {},
                int conflicts = 0, SegmentReview review = SegmentReview::unreviewed()) {
    WorkBlock b;
    b.id = uuid(0x100 + int(lineage.size()));
    b.start = lineage.isEmpty() ? Instant(0) : lineage.first().segment.start;
    b.end = lineage.isEmpty() ? Instant(0) : lineage.last().segment.end;
    b.lineage = std::move(lineage);
    b.application = kA;
    b.attribution.assignment = rules;
    for (int i = 0; i < conflicts; ++i)
        b.attribution.conflictingRuleIDs << uuid(0x200 + i);
    b.review = review;
    return b;
}

} // namespace

TEST(WorkBlock, ResolutionTakesTheFirstRuleThatApplies) {
    using R = WorkBlock::Resolution;
    struct Case {
        const char* name;
        WorkBlock value;
        R expected;
    };
    const QList<WorkBlockSegment> lineage = {piece(1, 0, 60, kA)};
    const Case cases[] = {
        {"ignored beats assignment and conflicts",
         block(lineage, kAssignment, 1, SegmentReview{kAssignment, true, false}), R::ignored},
        {"user assignment beats conflicts",
         block(lineage, kAssignment, 1, SegmentReview{kAssignment, false, false}),
         R::assignedInReview},
        {"no rules assignment even with conflicts", block(lineage, std::nullopt, 1), R::unassigned},
        {"conflicting rules", block(lineage, kAssignment, 2), R::needsReview},
        {"rules without conflict", block(lineage, kAssignment), R::suggested},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.resolution(), c.expected) << c.name;
}

TEST(WorkBlock, ApplicationSharesListOtherApplicationsLongestFirst) {
    const WorkBlock mixed =
        block({piece(1, 0, 100, kA), piece(2, 100, 130, kC), piece(3, 130, 190, kB),
               piece(4, 190, 220, kB), piece(5, 220, 230, std::nullopt)});
    EXPECT_EQ(mixed.applicationShares(),
              (QList<WorkBlock::ApplicationShare>{{kB, 90.0}, {kC, 30.0}}));

    const WorkBlock tie = block({piece(1, 0, 10, kA), piece(2, 10, 70, kC), piece(3, 70, 130, kB)});
    EXPECT_EQ(tie.applicationShares(),
              (QList<WorkBlock::ApplicationShare>{{kC, 60.0}, {kB, 60.0}}));
    EXPECT_TRUE(block({piece(1, 0, 10, kA)}).applicationShares().isEmpty());
}

TEST(WorkBlock, ContextsAndSourcesFollowTheLineage) {
    const FocusedContext otherTitle = FocusedContext::windowTitle(QStringLiteral("Other app"));
    const FocusedContext ownTitle = FocusedContext::documentTitle(QStringLiteral("Notes"));
    const WorkBlock b =
        block({piece(1, 0, 10, kB, otherTitle), piece(2, 10, 20, kA),
               piece(3, 20, 30, kA, ownTitle, 9), piece(4, 30, 40, kA, ownTitle, 9)});
    EXPECT_EQ(b.primaryContext(), ownTitle);
    EXPECT_EQ(b.distinctContexts(),
              (QList<FocusedContext>{otherTitle, FocusedContext::none(), ownTitle}));
    EXPECT_EQ(b.sourceSegmentIDs(), (QList<QUuid>{uuid(1), uuid(2), uuid(9), uuid(9)}));
    EXPECT_EQ(b.sourceSlices().at(2), (ReviewedSourceSlice{uuid(9), Instant(20), Instant(30)}));
    EXPECT_EQ(block({piece(1, 0, 10, kB, otherTitle), piece(2, 10, 20, kA)}).primaryContext(),
              std::nullopt);
}

TEST(ReviewSubject, BillableFallsBackFromUserToRulesToFalse) {
    EXPECT_FALSE(ReviewSubject::derived(block({piece(1, 0, 10, kA)})).isBillable());
    EXPECT_TRUE(ReviewSubject::derived(block({piece(1, 0, 10, kA)}, kAssignment)).isBillable());
    AttributionAssignment notBillable = kAssignment;
    notBillable.isBillable = false;
    const auto subject = ReviewSubject::derived(
        block({piece(1, 0, 10, kA)}, kAssignment, 0, SegmentReview{notBillable, false, false}));
    EXPECT_FALSE(subject.isBillable());
    EXPECT_EQ(subject.duration(), 10.0);
    EXPECT_FALSE(subject.isIgnoredObservedItem());
}

TEST(ReviewSubject, OnlyIgnoredObservedItemsReadAsIgnoredObservedItems) {
    const CalendarContext calendar = calendarIn("UTC");
    const LocalDay day = calendar.day(Instant(0));
    const auto item = [&](ReviewedItemOrigin origin, ReviewedItemDisposition disposition) {
        QList<ReviewedSourceSlice> slices;
        if (origin == ReviewedItemOrigin::observedReviewed)
            slices << ReviewedSourceSlice{uuid(1), Instant(0), Instant(60)};
        return ReviewSubject::reviewed(ReviewedWorkItem(uuid(7), day, Instant(0), Instant(60),
                                                        origin, kAssignment, std::nullopt, slices,
                                                        disposition, calendar));
    };
    EXPECT_TRUE(item(ReviewedItemOrigin::observedReviewed, ReviewedItemDisposition::ignored)
                    .isIgnoredObservedItem());
    EXPECT_FALSE(
        item(ReviewedItemOrigin::manual, ReviewedItemDisposition::ignored).isIgnoredObservedItem());
    EXPECT_FALSE(item(ReviewedItemOrigin::observedReviewed, ReviewedItemDisposition::included)
                     .isIgnoredObservedItem());
    EXPECT_EQ(item(ReviewedItemOrigin::manual, ReviewedItemDisposition::ignored).id(), uuid(7));
}

namespace {

ActivitySegment segmentAt(Instant start, double seconds, ActivityKind kind,
                          ContextEvidence evidence = ContextEvidence::applicationAndWindow) {
    ActivitySegment s;
    s.id = QUuid::createUuid();
    s.start = start;
    s.end = start + seconds;
    s.kind = kind;
    s.evidence = evidence;
    return s;
}

} // namespace

TEST(WorkReviewSummary, CountsTheDayAndTheDecisionsStillOpen) {
    const CalendarContext calendar = calendarIn("Europe/Berlin");
    const LocalDay day = calendar.day(instantAt("2026-03-10T12:00:00", "Europe/Berlin"));
    const Instant nine = instantAt("2026-03-10T09:00:00", "Europe/Berlin");
    const Instant dayBefore = instantAt("2026-03-09T23:00:00", "Europe/Berlin");

    const QList<ActivitySegment> segments = {
        segmentAt(nine, 600, ActivityKind::work, ContextEvidence::applicationOnly),
        segmentAt(nine + 600, 300, ActivityKind::work),
        segmentAt(nine + 900, 120, ActivityKind::idle),
        segmentAt(nine + 1020, 60, ActivityKind::gap),
        segmentAt(dayBefore, 7200, ActivityKind::work), // counts on the day of its start
    };
    auto withDuration = [](WorkBlock b, double seconds) {
        b.end = b.start + seconds;
        return b;
    };
    const QList<WorkBlock> blocks = {
        // assigned by the user while the rules conflict: assigned and conflicting, resolved
        withDuration(
            block({piece(1, 0, 1, kA)}, kAssignment, 1, SegmentReview{kAssignment, false, false}),
            100),
        // ignored with a rules assignment: assigned, never unresolved
        withDuration(
            block({piece(2, 0, 1, kA)}, kAssignment, 0, SegmentReview{std::nullopt, true, false}),
            20),
        // ignored without any assignment: unassigned, never unresolved
        withDuration(
            block({piece(3, 0, 1, kA)}, std::nullopt, 0, SegmentReview{std::nullopt, true, false}),
            5),
        // rules assign without conflict: resolved, not conflicting
        withDuration(block({piece(4, 0, 1, kA)}, kAssignment), 7),
        // no assignment at all: unassigned and unresolved
        withDuration(block({piece(5, 0, 1, kA)}), 11),
        // rules conflict: assigned, unresolved and conflicting
        withDuration(block({piece(6, 0, 1, kA)}, kAssignment, 2), 13),
    };
    const QList<ReviewedWorkItem> items = {
        ReviewedWorkItem(uuid(0x50), day, nine, nine + 40, ReviewedItemOrigin::manual, kAssignment,
                         std::nullopt, {}, ReviewedItemDisposition::included, calendar),
        ReviewedWorkItem(uuid(0x51), day, nine, nine + 1000, ReviewedItemOrigin::manual,
                         kAssignment, std::nullopt, {}, ReviewedItemDisposition::ignored, calendar),
    };
    const QList<BriefActivity> brief = {{uuid(0x60), nine, nine + 50},
                                        {uuid(0x61), dayBefore, dayBefore + 500}};

    const WorkReviewSummary summary(day, segments, blocks, items, brief, calendar);
    EXPECT_EQ(summary.day,
              (DaySummary{day, 900.0, 120.0, 60.0, 2, 1, DayReviewState::needsReview}));
    EXPECT_EQ(summary.observedDuration, 850.0);
    EXPECT_EQ(summary.assignedDuration, 100.0 + 20.0 + 7.0 + 13.0 + 40.0);
    EXPECT_EQ(summary.unassignedDuration, 5.0 + 11.0);
    EXPECT_EQ(summary.unresolvedDuration, 11.0 + 13.0);
    EXPECT_EQ(summary.unresolvedBlockCount, 2);
    EXPECT_EQ(summary.conflictBlockCount, 2);
    EXPECT_EQ(summary.blockCount, 8);
}

TEST(WorkReviewSummary, EmptyDayStillCountsGivenBlocksAndNeverGoesNegative) {
    const CalendarContext calendar = calendarIn("UTC");
    const LocalDay day = calendar.day(Instant(0));
    const WorkReviewSummary empty(day, {}, {block({piece(1, 0, 30, kA)})}, {},
                                  {{uuid(1), Instant(10), Instant(100)}}, calendar);
    EXPECT_EQ(empty.day.state, DayReviewState::noActivity);
    EXPECT_EQ(empty.day.workDuration, 0.0);
    EXPECT_EQ(empty.observedDuration, 0.0);
    EXPECT_EQ(empty.blockCount, 1);

    const WorkReviewSummary idleOnly(day, {segmentAt(Instant(10), 60, ActivityKind::idle)}, {}, {},
                                     {}, calendar);
    EXPECT_EQ(idleOnly.day.state, DayReviewState::needsReview);
    EXPECT_EQ(idleOnly.day.workSegmentCount, 0);
}
