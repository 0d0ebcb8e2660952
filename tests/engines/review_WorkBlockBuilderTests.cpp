/*
 * Tests WorkBlockBuilder, which turns activity segments into work blocks and brief activities for
 * review. A build cuts out time covered by reviewed items and drops excluded segments, then joins
 * touching work of one application and one review into runs that never cross local midnight. A run
 * under 120 s is absorbed into a long neighbour with the same review or chained with touching
 * short runs, and anything under 60 s with no user decision becomes brief activity. Each block's
 * application is the one with most time, the first met on ties, and its attribution merges the
 * per-segment evaluations around the dominant assignment. A RuleMemo passed to build lets
 * successive builds share rule decisions.
 */
#include "ReviewTestData.h"
#include "review/engine/StableDerivedID.h"
#include "review/engine/WorkBlockBuilder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

// Only A and B get attribution rules below; C matches none.
const QString kA = QStringLiteral("org.example.A");
const QString kB = QStringLiteral("org.example.B");
const QString kC = QStringLiteral("org.example.C");

class WorkBlockBuilderTest : public ::testing::Test {
protected:
    Catalog cat;
    AttributionAssignment toP1{cat.c1, cat.p1, true};
    AttributionAssignment toP2{cat.c1, cat.p2, true};
    AttributionAssignment toP4{cat.c2, cat.p4, true};
    // A's rule assigns project p1 and B's project p2, both under client c1.
    QList<AttributionRule> rules{rule(id(0x101), 0, appMatch(kA), cat.c1, cat.p1),
                                 rule(id(0x102), 1, appMatch(kB), cat.c1, cat.p2)};
    // Empty by default; tests add exclusions, per-segment reviews and reviewed items before
    // building.
    QList<ExclusionRule> exclusions;
    QHash<QUuid, SegmentReview> reviews;
    QList<ReviewedWorkItem> items;

    // Built anew from the current fields on every call, so changes a test makes take effect on the
    // next build.
    WorkBlockBuilder builder() const {
        return WorkBlockBuilder(calendar(),
                                AttributionEngine(AttributionEngine::precedenceOrder(rules),
                                                  AssignmentDirectory(cat.clients, cat.projects)),
                                ExclusionEngine(ExclusionEngine::precedenceOrder(exclusions)),
                                std::nullopt);
    }
    WorkBlockBuilder::Result build(const QList<ActivitySegment>& segments) const {
        return builder().build(segments, reviews, items);
    }
    static QList<QUuid> lineageIDs(const WorkBlock& block) {
        QList<QUuid> ids;
        for (const WorkBlockSegment& entry : block.lineage)
            ids << entry.segment.id;
        return ids;
    }
    // A review that only assigns; in the reviews built elsewhere here, the second flag marks it
    // ignored and the third confirmed.
    static SegmentReview assigned(const AttributionAssignment& assignment) {
        return SegmentReview{assignment, false, false};
    }
};

} // namespace

TEST_F(WorkBlockBuilderTest, TouchingWorkOfOneApplicationFormsOneBlockWhateverTheTitle) {
    const auto first = work(id(1), kA, 0, 600, QStringLiteral("One"));
    const auto second = work(id(2), kA, 600, 1200, QStringLiteral("Two"), QStringLiteral("x.org"));
    // Titles and a browser domain do not split work; the block takes the earliest segment's
    // identifier although the input lists it second, and rebuilding from sorted input gives an
    // equal result.
    auto result = build({second, first});
    ASSERT_EQ(result.blocks.size(), 1);
    const WorkBlock& block = result.blocks[0];
    EXPECT_EQ(block.id, id(1));
    EXPECT_EQ(block.start, at(0));
    EXPECT_EQ(block.end, at(1200));
    EXPECT_EQ(block.application, app(kA));
    EXPECT_EQ(block.attribution.assignment, toP1);
    EXPECT_EQ(block.attribution.winningRuleID, id(0x101));
    EXPECT_EQ(block.review, SegmentReview::unreviewed());
    EXPECT_EQ(block.reducedContextSegmentCount, 0);
    EXPECT_EQ(block.lineage[0].sourceSegmentID, id(1));
    EXPECT_EQ(builder().build({first, second}, reviews, items), result); // stable rebuild

    // A one-second hole, an idle segment or a different review splits the work.
    const std::vector<std::pair<const char*, QList<ActivitySegment>>> splits{
        {"hole", {first, work(id(2), kA, 601, 1200)}},
        {"idle between", {first, idle(id(3), 600, 660), work(id(2), kA, 660, 1260)}},
    };
    // A one-second hole or idle between the segments leaves two blocks.
    for (const auto& [name, segments] : splits)
        EXPECT_EQ(build(segments).blocks.size(), 2) << name;
    // A confirmed review on the second segment alone sets it apart from the unreviewed first.
    reviews.insert(id(2), SegmentReview{std::nullopt, false, true});
    EXPECT_EQ(build({first, second}).blocks.size(), 2) << "confirmed review differs";
}

TEST_F(WorkBlockBuilderTest, NothingJoinsOrIsAbsorbedAcrossLocalMidnight) {
    const double midnight = 15 * 3600; // 2026-03-11 00:00 in Berlin
    // Two A segments touching at local midnight stay two blocks.
    auto result = build(
        {work(id(1), kA, midnight - 600, midnight), work(id(2), kA, midnight, midnight + 600)});
    EXPECT_EQ(result.blocks.size(), 2);

    // The 50 s B run right after midnight cannot be absorbed into the A run before it, so the
    // block still ends at midnight and B is brief.
    result = build(
        {work(id(1), kA, midnight - 600, midnight), work(id(2), kB, midnight, midnight + 50)});
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(result.blocks[0].end, at(midnight));
    EXPECT_EQ(result.briefActivities,
              (QList<BriefActivity>{{id(2), at(midnight), at(midnight + 50)}}));

    // The mirror case: the 50 s B run before midnight stays brief and the A block starts at
    // midnight.
    result = build(
        {work(id(1), kB, midnight - 50, midnight), work(id(2), kA, midnight, midnight + 600)});
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(result.blocks[0].start, at(midnight));
    EXPECT_EQ(result.briefActivities.size(), 1);
}

TEST_F(WorkBlockBuilderTest, ShortRunIsAbsorbedIntoTheEarlierLongNeighbour) {
    // A and C disagree, so the two long runs stay apart and the B run goes to the earlier one.
    const auto a = work(id(1), kA, 0, 300);
    const auto b = work(id(2), kB, 300, 350);
    const auto c = work(id(3), kC, 350, 650);
    // B's 50 s run sits between A's and C's 300 s runs and joins A's block, ending it at 350,
    // while the block's application and assignment stay A's.
    const auto result = build({a, b, c});
    ASSERT_EQ(result.blocks.size(), 2);
    const WorkBlock& first = result.blocks[0];
    EXPECT_EQ(lineageIDs(first), (QList<QUuid>{id(1), id(2)}));
    EXPECT_EQ(first.end, at(350));
    EXPECT_EQ(first.application, app(kA));
    EXPECT_EQ(first.attribution.assignment, toP1);
    EXPECT_EQ(first.attribution.supportingRuleIDs, QList<QUuid>{id(0x101)});
    EXPECT_TRUE(first.attribution.conflictingRuleIDs.isEmpty()); // B's rule took no part
    EXPECT_EQ(lineageIDs(result.blocks[1]), QList<QUuid>{id(3)});
    EXPECT_TRUE(result.briefActivities.isEmpty());
}

TEST_F(WorkBlockBuilderTest, AbsorbedRunLetsAgreeingNeighboursJoin) {
    const auto a1 = work(id(1), kA, 0, 200);
    const auto b = work(id(2), kB, 200, 230);
    const auto a2 = work(id(3), kA, 230, 530);
    // Once B's 30 s run is absorbed, the two A runs meet and make one 530 s block listing all
    // three segments; B's rule still stays out of the explanation.
    auto result = build({a1, b, a2});
    ASSERT_EQ(result.blocks.size(), 1);
    const WorkBlock& block = result.blocks[0];
    EXPECT_EQ(block.end - block.start, 530.0);
    EXPECT_EQ(block.application, app(kA));
    EXPECT_EQ(lineageIDs(block), (QList<QUuid>{id(1), id(2), id(3)}));
    EXPECT_EQ(block.attribution.assignment, toP1);
    EXPECT_EQ(block.attribution.supportingRuleIDs, QList<QUuid>{id(0x101)});
    EXPECT_TRUE(block.attribution.conflictingRuleIDs.isEmpty());

    // 150 s in B is not short: three blocks.
    result = build({a1, work(id(2), kB, 200, 350), work(id(3), kA, 350, 650)});
    EXPECT_EQ(result.blocks.size(), 3);
}

TEST_F(WorkBlockBuilderTest, ShortRunWithoutLongAgreeingNeighbourStays) {
    // Neighbours shorter than 120 s: the middle run chains with them instead.
    auto result = build({work(id(1), kA, 0, 100), work(id(2), kB, 100, 150), idle(id(3), 150, 400),
                         work(id(4), kC, 400, 450)});
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(lineageIDs(result.blocks[0]), (QList<QUuid>{id(1), id(2)}));
    EXPECT_EQ(result.briefActivities, (QList<BriefActivity>{{id(4), at(400), at(450)}}));

    // Long neighbours carrying another review do not take it: an unassigned run is brief, an
    // assigned or ignored one a block of its own.
    reviews.insert(id(1), assigned(toP4));
    reviews.insert(id(3), assigned(toP4));
    const QList<ActivitySegment> day{work(id(1), kA, 0, 300), work(id(2), kB, 300, 340),
                                     work(id(3), kA, 340, 640)};
    // Both A runs now carry a toP4 review that the unreviewed B run lacks, so B is not absorbed:
    // two blocks and B brief.
    result = build(day);
    EXPECT_EQ(result.blocks.size(), 2);
    EXPECT_EQ(result.briefActivities, (QList<BriefActivity>{{id(2), at(300), at(340)}}));

    // A user assignment keeps the 40 s B run out of brief activity as its own middle block.
    reviews.insert(id(2), assigned(toP2));
    result = build(day);
    ASSERT_EQ(result.blocks.size(), 3);
    EXPECT_EQ(result.blocks[1].review, assigned(toP2));
    EXPECT_TRUE(result.briefActivities.isEmpty());

    // An ignored review has the same effect.
    reviews.insert(id(2), SegmentReview{std::nullopt, true, false});
    result = build(day);
    ASSERT_EQ(result.blocks.size(), 3);
    EXPECT_TRUE(result.blocks[1].review.isIgnored);
}

TEST_F(WorkBlockBuilderTest, TouchingShortRunsChainIntoOneRun) {
    // Three 50 s runs of different applications chain into one 150 s block instead of three brief
    // activities.
    auto result =
        build({work(id(1), kA, 0, 50), work(id(2), kB, 50, 100), work(id(3), kC, 100, 150)});
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(result.blocks[0].end - result.blocks[0].start, 150.0);
    EXPECT_TRUE(result.briefActivities.isEmpty());
    // The chain's explanation holds every run: A's rule wins on equal time, B's conflicts.
    EXPECT_EQ(result.blocks[0].attribution.assignment, toP1);
    EXPECT_EQ(result.blocks[0].attribution.conflictingRuleIDs, QList<QUuid>{id(0x102)});
    // Equal time in A and B... and C: the first met is the block's application.
    EXPECT_EQ(result.blocks[0].application, app(kA));

    // Two short runs chained but still under 60 s make one brief activity.
    result = build({work(id(1), kA, 0, 20), work(id(2), kB, 20, 40)});
    // The 40 s chain is under 60 s, so it becomes one brief activity named by its first segment
    // and spanning 0–40.
    EXPECT_TRUE(result.blocks.isEmpty());
    EXPECT_EQ(result.briefActivities, (QList<BriefActivity>{{id(1), at(0), at(40)}}));
}

TEST_F(WorkBlockBuilderTest, ThresholdsHoldAtTheirEdges) {
    struct Case {
        const char* name;
        double length;
        bool brief;
    };
    // Brief means strictly under 60 s: exactly 60 s makes a block, 59.9 s and 59.999 s are brief.
    for (const Case& c : std::vector<Case>{
             {"exactly 60 s", 60.0, false}, {"59.9 s", 59.9, true}, {"59.999 s", 59.999, true}}) {
        const auto result = build({work(id(1), kA, 0, c.length)});
        EXPECT_EQ(result.briefActivities.size(), c.brief ? 1 : 0) << c.name;
        EXPECT_EQ(result.blocks.size(), c.brief ? 0 : 1) << c.name;
    }

    // Exactly 120 s is long and absorbs its short neighbour: the explanation stays A's alone.
    auto result = build({work(id(1), kA, 0, 120), work(id(2), kB, 120, 170)});
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(result.blocks[0].lineage.size(), 2);
    EXPECT_TRUE(result.blocks[0].attribution.conflictingRuleIDs.isEmpty());

    // Just under 120 s both runs are short: they chain, and B's rule joins the explanation.
    result = build({work(id(1), kA, 0, 119.9), work(id(2), kB, 119.9, 169.8)});
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(result.blocks[0].lineage.size(), 2);
    EXPECT_EQ(result.blocks[0].attribution.conflictingRuleIDs, QList<QUuid>{id(0x102)});
}

TEST_F(WorkBlockBuilderTest, OnlyTheUsersDecisionKeepsAShortRunOutOfBriefActivity) {
    const auto segment = work(id(1), kA, 0, 40); // a rule assigns it
    // A rule's assignment does not keep a 40 s run from being brief; a user assignment or an
    // ignored review makes it a block.
    EXPECT_EQ(build({segment}).briefActivities.size(), 1);
    reviews.insert(id(1), assigned(toP2));
    EXPECT_EQ(build({segment}).blocks.size(), 1);
    reviews.insert(id(1), SegmentReview{std::nullopt, true, false});
    EXPECT_EQ(build({segment}).blocks.size(), 1);
}

TEST_F(WorkBlockBuilderTest, ReviewedTimeIsCutOutOfTheSegments) {
    // The covered segment in the middle closes the run: two blocks.
    items << reviewedItem(id(50), id(2), 300, 600, toP1);
    auto result =
        build({work(id(1), kA, 0, 300), work(id(2), kA, 300, 600), work(id(3), kA, 600, 900)});
    ASSERT_EQ(result.blocks.size(), 2);
    EXPECT_EQ(result.blocks[0].id, id(1));
    EXPECT_EQ(result.blocks[1].id, id(3));

    // Covering the middle of one segment leaves two pieces with derived identifiers.
    result = build({work(id(4), kA, 0, 900)});
    ASSERT_EQ(result.blocks.size(), 2);
    // The uncovered pieces 0–300 and 600–900 get identifiers derived from the source and the
    // piece's bounds, while lineage still names the source segment and its application.
    const QUuid head = stableDerivedID(id(4), at(0), at(300));
    const QUuid tail = stableDerivedID(id(4), at(600), at(900));
    EXPECT_EQ(result.blocks[0].id, head);
    EXPECT_EQ(result.blocks[1].id, tail);
    EXPECT_EQ(result.blocks[1].lineage[0].sourceSegmentID, id(4));
    EXPECT_EQ(result.blocks[1].lineage[0].segment.application, app(kA));
    EXPECT_EQ(result.blocks[1].start, at(600));
    // A fresh builder derives the same head identifier, so derived identifiers stay the same
    // across builds.
    EXPECT_EQ(builder().build({work(id(4), kA, 0, 900)}, reviews, items).blocks[0].id, head);
}

TEST_F(WorkBlockBuilderTest, ExcludedSegmentsAreReportedAndLeaveNoTime) {
    exclusions << exclusion(id(0x201), appMatch(kB));
    items << reviewedItem(id(50), id(2), 300, 400, toP1);
    // B is excluded and reported, the 300–400 reviewed item over it removes that part too, and the
    // A blocks on either side stay apart with no time between 300 and 600.
    const auto result =
        build({work(id(1), kA, 0, 300), work(id(2), kB, 300, 600), work(id(3), kA, 600, 900)});
    EXPECT_EQ(result.excludedSegmentIDs, QSet<QUuid>{id(2)});
    ASSERT_EQ(result.blocks.size(), 2);
    EXPECT_EQ(result.blocks[0].end, at(300));
    EXPECT_EQ(result.blocks[1].start, at(600));
    EXPECT_TRUE(result.briefActivities.isEmpty());
}

TEST_F(WorkBlockBuilderTest, AbsorbedInterruptionsBecomeBriefActivityPerUncoveredPiece) {
    const QString centre = QStringLiteral("com.apple.notificationcenterui");
    exclusions << exclusion(id(0x201), appMatch(centre));
    reviews.insert(id(1), assigned(toP2));
    const auto notification = work(id(1), centre, 0, 40);
    const auto editor = work(id(2), kA, 40, 640);
    // The 40 s notification has no work before it, so stitching absorbs it; the absorbed piece
    // becomes brief activity even though an exclusion matches it and a user review assigns it, and
    // it is not reported as excluded.
    auto result = build({notification, editor});
    EXPECT_EQ(result.briefActivities, (QList<BriefActivity>{{id(1), at(0), at(40)}}));
    EXPECT_TRUE(result.excludedSegmentIDs.isEmpty());
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(result.blocks[0].start, at(40));

    // A reviewed item over 10–20 leaves uncovered pieces 0–10 and 20–40, each its own brief
    // activity with a derived identifier.
    items << reviewedItem(id(50), id(1), 10, 20, toP1);
    result = build({notification, editor});
    EXPECT_EQ(result.briefActivities,
              (QList<BriefActivity>{{stableDerivedID(id(1), at(0), at(10)), at(0), at(10)},
                                    {stableDerivedID(id(1), at(20), at(40)), at(20), at(40)}}));
}

TEST_F(WorkBlockBuilderTest, ApplicationOfABlock) {
    ActivitySegment anonymous = work(id(1), kA, 0, 600);
    anonymous.application.reset();
    // A segment without an application gives the unknown identity, and with no rule matching, the
    // unattributed evaluation.
    auto result = build({anonymous});
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(
        result.blocks[0].application,
        (ApplicationIdentity{QStringLiteral("unknown"), QStringLiteral("Unknown application")}));
    EXPECT_EQ(result.blocks[0].attribution, AttributionEvaluation::unattributed());

    // Equal time in two applications: the first in the lineage wins; most time wins otherwise.
    result = build({work(id(1), kB, 0, 50), work(id(2), kA, 50, 100)});
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(result.blocks[0].application, app(kB));
    result = build({work(id(1), kB, 0, 40), work(id(2), kA, 40, 100)});
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(result.blocks[0].application, app(kA));
}

TEST_F(WorkBlockBuilderTest, BlockAttributionKeepsFirstAppearanceWithoutDuplicates) {
    rules << rule(id(0x103), 2, titleMatch(QStringLiteral("plan")), cat.c2, cat.p4)
          << rule(id(0x104), 3, titleMatch(QStringLiteral("plan")), cat.c1, cat.p1);
    // Both pieces: A's rule wins, the title rules conflict (0x103) and support (0x104).
    const auto result = build({work(id(1), kA, 0, 300, QStringLiteral("Plan")),
                               work(id(2), kA, 300, 600, QStringLiteral("Plan b"))});
    ASSERT_EQ(result.blocks.size(), 1);
    const AttributionEvaluation& attribution = result.blocks[0].attribution;
    EXPECT_EQ(attribution.winningRuleID, id(0x101));
    // Both segments name the same rules, yet each identifier is listed once, in order of first
    // appearance.
    EXPECT_EQ(attribution.supportingRuleIDs, (QList<QUuid>{id(0x101), id(0x104)}));
    EXPECT_EQ(attribution.conflictingRuleIDs, QList<QUuid>{id(0x103)});
    // With a conflicting rule present, the block's resolution is needsReview.
    EXPECT_EQ(result.blocks[0].resolution(), WorkBlock::Resolution::needsReview);
}

TEST_F(WorkBlockBuilderTest, DominantAssignmentAndAttributionOfAnExplanation) {
    // Builds a lineage entry with a hand-set evaluation; a winner is also its only supporting
    // rule.
    auto entry = [](double from, double to, std::optional<AttributionAssignment> assignment,
                    std::optional<QUuid> winner, QList<QUuid> conflicting = {}) {
        WorkBlockSegment e;
        e.segment = work(id(1), kA, from, to);
        e.evaluation.assignment = assignment;
        e.evaluation.winningRuleID = winner;
        if (winner)
            e.evaluation.supportingRuleIDs = {*winner};
        e.evaluation.conflictingRuleIDs = conflicting;
        return e;
    };
    // P2 has more time in total although P1 comes first; unassigned time does not count.
    const QList<WorkBlockSegment> explanation{
        entry(0, 100, toP1, id(0x101), {id(0x109)}), entry(100, 160, toP2, id(0x102)),
        entry(160, 400, std::nullopt, std::nullopt), entry(400, 460, toP2, id(0x108), {id(0x109)})};
    // toP1 has 100 s and toP2 60 + 60 = 120 s, and the 240 s with no assignment counts for
    // neither, so toP2 dominates.
    EXPECT_EQ(WorkBlockBuilder::dominantAssignment(explanation), toP2);
    const AttributionEvaluation attribution = WorkBlockBuilder::blockAttribution(explanation);
    EXPECT_EQ(attribution.assignment, toP2);
    // The winner is the first rule from an entry with the dominant assignment. The rule that won
    // for toP1 moves to conflicting, and 0x109, named by two entries, is listed once.
    EXPECT_EQ(attribution.winningRuleID, id(0x102));
    EXPECT_EQ(attribution.supportingRuleIDs, (QList<QUuid>{id(0x102), id(0x108)}));
    EXPECT_EQ(attribution.conflictingRuleIDs, (QList<QUuid>{id(0x101), id(0x109)}));
    // An explanation with only unassigned time has no dominant assignment.
    EXPECT_EQ(WorkBlockBuilder::dominantAssignment({entry(0, 10, std::nullopt, std::nullopt)}),
              std::nullopt);
}

// A long block may name many rules, each many times: each is listed once, in order of first
// appearance, however many the block names.
TEST_F(WorkBlockBuilderTest, BlockAttributionListsEachOfManyRulesOnce) {
    for (const int distinct : {3, 16, 17, 40}) {
        SCOPED_TRACE(distinct);
        QList<WorkBlockSegment> explanation;
        QList<QUuid> winners;
        QList<QUuid> conflicting;
        for (int k = 0; k < 3 * distinct; ++k) {
            WorkBlockSegment entry;
            entry.segment = work(id(1), kA, 10.0 * k, 10.0 * k + 10);
            entry.evaluation.assignment = toP2;
            // Winners cycle forward and conflicts backward through the distinct identifiers, three
            // times over; only the first pass is recorded as expected, so each list must name each
            // rule once, in first-appearance order.
            entry.evaluation.winningRuleID = id(0x1000 + k % distinct);
            entry.evaluation.supportingRuleIDs = {*entry.evaluation.winningRuleID};
            entry.evaluation.conflictingRuleIDs = {id(0x3000 + (distinct - 1 - k % distinct))};
            if (k < distinct) {
                winners << *entry.evaluation.winningRuleID;
                conflicting << entry.evaluation.conflictingRuleIDs.first();
            }
            explanation << entry;
        }
        const AttributionEvaluation attribution = WorkBlockBuilder::blockAttribution(explanation);
        // The first entry's winner leads, since every entry has the same assignment.
        EXPECT_EQ(attribution.winningRuleID, id(0x1000));
        EXPECT_EQ(attribution.supportingRuleIDs, winners);
        EXPECT_EQ(attribution.conflictingRuleIDs, conflicting);
    }
}

TEST_F(WorkBlockBuilderTest, ReducedContextCountAndEmptyInput) {
    ActivitySegment bare = work(id(1), kA, 0, 300);
    ActivitySegment titled = work(id(2), kA, 300, 600, QStringLiteral("Plan"));
    ActivitySegment none = work(id(3), kA, 600, 900);
    none.evidence = ContextEvidence::none;
    // Setting evidence to none on one segment gives a count of 1; the untitled and titled segments
    // are not counted.
    const auto result = build({bare, titled, none});
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(result.blocks[0].reducedContextSegmentCount, 1);
    // Empty input gives an empty result.
    EXPECT_EQ(build({}), WorkBlockBuilder::Result{});
}

TEST_F(WorkBlockBuilderTest, SegmentEndingBeforeItStartsLeavesNothingBehind) {
    // Capture never records one; a damaged record must not take the review down with it.
    const auto reversed = work(id(2), kA, 900, 600);
    // The reversed 900→600 segment is left out entirely: no block lists it and it adds no brief
    // activity, and 300–900 is a hole, so the outer segments make two blocks.
    const auto result = build({work(id(1), kA, 0, 300), reversed, work(id(3), kA, 900, 1200)});
    EXPECT_EQ(result.blocks.size(), 2);
    for (const WorkBlock& block : result.blocks)
        EXPECT_FALSE(block.sourceSegmentIDs().contains(id(2)));
    EXPECT_TRUE(result.briefActivities.isEmpty());
}

// A memo carried from build to build gives every build the blocks it would make alone, also
// when the rules, the exclusions or the projects change between builds (the memo then decides
// again), and whether the build is handed its segments or only reads them.
TEST_F(WorkBlockBuilderTest, ARuleMemoSharedByBuildsDecidesAsEachBuildAlone) {
    const QList<ActivitySegment> segments{
        work(id(1), kA, 0, 600, QStringLiteral("One")),
        work(id(2), kB, 600, 1200, QStringLiteral("Two"), QStringLiteral("x.org")),
        work(id(3), kA, 1200, 1800, QStringLiteral("One")), work(id(4), kC, 1800, 2400)};
    QList<Project> projects = cat.projects;
    // Captures rules, exclusions and projects by reference, so each builder sees every change
    // applied so far.
    auto builderNow = [&] {
        return WorkBlockBuilder(calendar(),
                                AttributionEngine(AttributionEngine::precedenceOrder(rules),
                                                  AssignmentDirectory(cat.clients, projects)),
                                ExclusionEngine(ExclusionEngine::precedenceOrder(exclusions)),
                                std::nullopt);
    };
    // Changes accumulate: each step keeps all the ones before it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"as first built", [] {}},
        {"built again", [] {}},
        {"another rule for A",
         [&] { rules[0] = rule(id(0x101), 0, appMatch(kA), cat.c2, cat.p4); }},
        {"C excluded", [&] { exclusions << exclusion(id(0x201), appMatch(kC)); }},
        {"B's project gone",
         [&] { projects.removeIf([&](const Project& p) { return p.id == cat.p2; }); }},
    };
    // One memo carried through every step, so later builds meet decisions made under older rules.
    WorkBlockBuilder::RuleMemo memo;
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        const WorkBlockBuilder::Result alone = builderNow().build(segments, reviews, items);
        // A copy handed over as an rvalue exercises the build that takes its segments rather than
        // only reading them.
        QList<ActivitySegment> handed(segments.cbegin(), segments.cend());
        EXPECT_EQ(builderNow().build(std::move(handed), reviews, items, &memo), alone);
    }
    // Texts equal to the ones decided on but kept elsewhere (another read of the store) are
    // looked up by content.
    QList<ActivitySegment> readAgain;
    // Copying from raw data and size gives strings with equal text but their own storage.
    for (ActivitySegment segment : segments) {
        if (segment.application)
            segment.application->bundleIdentifier =
                QString(segment.application->bundleIdentifier.constData(),
                        segment.application->bundleIdentifier.size());
        segment.context.text =
            QString(segment.context.text.constData(), segment.context.text.size());
        readAgain.append(segment);
    }
    EXPECT_EQ(builderNow().build(std::move(readAgain), reviews, items, &memo),
              builderNow().build(segments, reviews, items));
    // The changes did change what the rules decide.
    EXPECT_EQ(builderNow().build(segments, reviews, items).excludedSegmentIDs, QSet<QUuid>{id(4)});
}
