/*
 * Exercises ReviewedMerge, which combines two or more review rows (each a derived WorkBlock or a
 * stored ReviewedWorkItem) into one new ReviewedWorkItem, or refuses with a ReviewedEditProblem
 * kind. The tests show that rows are taken in start order whatever order they arrive in. Every
 * neighbouring pair is checked for a hole, a structural gap and a shared day before any row's
 * disposition, provenance, assignment or description is examined. hasStructuralGap decides whether
 * idle or gap segments lie inside a hole, and mutation turns a planned merge into the layer
 * changes that store it.
 */
#include "ReviewBlockTestData.h"
#include "review/engine/ReviewedMerge.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

// kA and kB differ only in their second identifier, and kANotBillable differs from kA only in the
// final flag, which the refusal tests treat as the billable flag; each pair isolates one field of
// the assignment.
const AttributionAssignment kA{id(0xC1), id(0xA1), true};
const AttributionAssignment kANotBillable{id(0xC1), id(0xA1), false};
const AttributionAssignment kB{id(0xC1), id(0xA2), true};

using Kind = ReviewedEditProblem::Kind;

ReviewSubject derived(WorkBlock b) {
    return ReviewSubject::derived(std::move(b));
}
ReviewSubject reviewed(ReviewedWorkItem item) {
    return ReviewSubject::reviewed(std::move(item));
}

// Runs ReviewedMerge::plan through editRefusal and yields the kind of problem it refused with, if
// any. The segments are the activity consulted for holes between rows; with none, a hole is
// refused only as non-adjacent.
std::optional<Kind> mergeRefusal(const QList<ReviewSubject>& rows,
                                 const QList<ActivitySegment>& segments = {}) {
    return editRefusal([&] { ReviewedMerge::plan(rows, segments, calendar()); });
}

} // namespace

TEST(MergePlan, NeedsAtLeastTwoRows) {
    // Empty and single-row selections are refused with the same kind.
    EXPECT_EQ(mergeRefusal({}), Kind::mergeRequiresAtLeastTwoItems);
    EXPECT_EQ(mergeRefusal({reviewed(reviewedItem(id(1), id(10), 0, 600, kA))}),
              Kind::mergeRequiresAtLeastTwoItems);
    EXPECT_EQ(ReviewedEditProblem::of(Kind::mergeRequiresAtLeastTwoItems).message(),
              QStringLiteral("Select two or more adjacent blocks to merge."));
}

TEST(MergePlan, MergesTouchingRowsInAnyOrderIntoOneNewItem) {
    const ReviewedWorkItem item = reviewedItem(id(2), id(20), 3600, 7200, kA);
    const WorkBlock b = block(id(1), {{id(10), 0, 1800}, {id(11), 1800, 3600}}, kA);
    // The later row comes first: the reviewed item covers 3600 to 7200 and the derived block 0 to
    // 3600, so the merge has to order them before testing adjacency.
    const QList<ReviewSubject> rows{reviewed(item), derived(b)};

    const ReviewedWorkItem merged = ReviewedMerge::plan(rows, {}, calendar());
    EXPECT_EQ(merged.start(), at(0));
    EXPECT_EQ(merged.end(), at(7200));
    EXPECT_EQ(merged.day(), calendar().day(at(0)));
    EXPECT_EQ(merged.origin(), ReviewedItemOrigin::observedReviewed);
    EXPECT_EQ(merged.assignment(), kA);
    EXPECT_EQ(merged.disposition(), ReviewedItemDisposition::included);
    EXPECT_EQ(merged.slices(), (QList<ReviewedSourceSlice>{{id(10), at(0), at(1800)},
                                                           {id(11), at(1800), at(3600)},
                                                           {id(20), at(3600), at(7200)}}));
    // The result's identifier differs from both sources', so the merge creates a fresh item rather
    // than growing either row.
    EXPECT_NE(merged.id(), item.id());
    EXPECT_NE(merged.id(), b.id);

    // Reversing the rows gives the same slices but yet another identifier, so each plan call mints
    // a new id.
    const ReviewedWorkItem inOrder = ReviewedMerge::plan({rows[1], rows[0]}, {}, calendar());
    EXPECT_EQ(inOrder.slices(), merged.slices());
    EXPECT_NE(inOrder.id(), merged.id());

    // Only the stored reviewed item is deleted, since the derived block has no reviewed-layer row;
    // the merge adds no review upserts and no approval.
    const ReviewedLayerMutation mutation = ReviewedMerge::mutation(rows, merged);
    EXPECT_EQ(mutation.upserts, QList<ReviewedWorkItem>{merged});
    EXPECT_EQ(mutation.deletions, QList<QUuid>{item.id()});
    EXPECT_TRUE(mutation.reviewUpserts.isEmpty());
    EXPECT_FALSE(mutation.approval);
}

TEST(MergePlan, AHoleIsAStructuralGapOnlyWhenIdleOrGapTimeLiesInIt) {
    // The rows leave a 300-second hole from 3600 to 3900, and the cases below vary what activity
    // falls in it.
    const QList<ReviewSubject> rows{reviewed(reviewedItem(id(1), id(10), 0, 3600, kA)),
                                    reviewed(reviewedItem(id(2), id(11), 3900, 7200, kA))};
    EXPECT_EQ(mergeRefusal(rows), Kind::mergeRequiresAdjacentIntervals);
    // Work inside the hole does not make it structural.
    EXPECT_EQ(mergeRefusal(rows, {work(id(20), QStringLiteral("org.example.Editor"), 3600, 3900)}),
              Kind::mergeRequiresAdjacentIntervals);
    // Idle from 3850 to 4000 overlaps the hole's last 50 seconds, and a gap ending at 3601
    // overlaps its first second; either is enough.
    EXPECT_EQ(mergeRefusal(rows, {idle(id(20), 3850, 4000)}), Kind::mergeRejectsStructuralGap);
    EXPECT_EQ(mergeRefusal(rows, {gap(id(20), 3000, 3601, GapReason::systemSleep)}),
              Kind::mergeRejectsStructuralGap);
    // Touching the hole's ends is not lying in it.
    EXPECT_EQ(mergeRefusal(rows, {idle(id(20), 3000, 3600), idle(id(21), 3900, 4000)}),
              Kind::mergeRequiresAdjacentIntervals);

    // These rows overlap by one second (3599 to 3600), which is refused as non-adjacent even with
    // idle covering everything.
    const QList<ReviewSubject> overlapping{reviewed(reviewedItem(id(1), id(10), 0, 3600, kA)),
                                           reviewed(reviewedItem(id(2), id(11), 3599, 7200, kA))};
    EXPECT_EQ(mergeRefusal(overlapping, {idle(id(20), 0, 7200)}),
              Kind::mergeRequiresAdjacentIntervals);
    // A hole whose end comes before its start holds no time, so no segment can lie in it.
    EXPECT_FALSE(ReviewedMerge::hasStructuralGap(at(3600), at(3599), {idle(id(20), 0, 7200)}));
}

TEST(MergePlan, TestsEachPairFullyBeforeTheNextAndAllPairsBeforeTheRows) {
    // Seconds from the test base to the next local midnight.
    constexpr double midnight = 15 * 3600;
    const ReviewSubject first = reviewed(reviewedItem(id(1), id(10), 0, 600, kA));
    const ReviewSubject second = derived(ignoredBlock(block(id(2), {{id(11), 600, 900}}, kB)));
    const ReviewSubject nextDay =
        derived(block(id(3), {{id(12), midnight + 60, midnight + 600}}, kA));
    // Once sorted, the rows are first (0–600), second (600–900) and nextDay after midnight. The
    // first pair passes and the second crosses the day, which is reported even though second is
    // also ignored and differently assigned.
    EXPECT_EQ(mergeRefusal({nextDay, second, first}), Kind::mergeRequiresOneDay);

    // A hole with idle time in the first pair is reported before the second pair's day.
    const ReviewSubject later = reviewed(reviewedItem(id(4), id(13), 1200, 1800, kA));
    EXPECT_EQ(mergeRefusal({first, later, nextDay}, {idle(id(20), 600, 1200)}),
              Kind::mergeRejectsStructuralGap);
}

TEST(MergePlan, RefusesRowContentInItsOrder) {
    const ReviewSubject observed = reviewed(reviewedItem(id(1), id(10), 0, 600, kA));
    const ReviewSubject manual = reviewed(manualItem(id(2), 600, 900, kB, QStringLiteral("x")));
    const ReviewSubject ignoredItem =
        reviewed(reviewedItem(id(3), id(11), 600, 900, kB, ReviewedItemDisposition::ignored));

    // Ignored work is refused before provenance, assignment or description are looked at.
    EXPECT_EQ(mergeRefusal({observed, ignoredItem}), Kind::mergeRejectsIgnoredWork);
    // A derived block with the same assignment as its neighbour is still refused once it is
    // ignored.
    EXPECT_EQ(
        mergeRefusal({observed, derived(ignoredBlock(block(id(4), {{id(12), 600, 900}}, kA)))}),
        Kind::mergeRejectsIgnoredWork);
    // Manual next to observed work, before the differing assignment.
    EXPECT_EQ(mergeRefusal({observed, manual}), Kind::mergeRequiresSameProvenance);
    // A derived block sharing the manual item's assignment kB is refused on provenance too, so a
    // derived block is not treated like manual work.
    EXPECT_EQ(mergeRefusal({derived(block(id(4), {{id(12), 300, 600}}, kB)), manual}),
              Kind::mergeRequiresSameProvenance);
    // The billable flag is part of the assignment.
    EXPECT_EQ(mergeRefusal({derived(block(id(4), {{id(12), 600, 900}}, kANotBillable)), observed}),
              Kind::mergeRequiresSameAssignment);
    // Rows without any assignment are not alike.
    EXPECT_EQ(mergeRefusal({derived(block(id(4), {{id(12), 0, 600}})),
                            derived(block(id(5), {{id(13), 600, 900}}))}),
              Kind::mergeRequiresSameAssignment);
    // Two different descriptions cannot both survive, so the rows are refused rather than one
    // being dropped.
    EXPECT_EQ(
        mergeRefusal({reviewed(describedItem(id(6), id(14), 0, 600, kA, QStringLiteral("a"))),
                      reviewed(describedItem(id(7), id(15), 600, 900, kA, QStringLiteral("b")))}),
        Kind::mergeWouldDiscardDescription);
}

TEST(MergePlan, KeepsTheOneDescriptionAndTheManualOrigin) {
    // Equal descriptions on both ends, with an undescribed derived block between them, merge into
    // the one shared text and keep all three slices.
    const ReviewedWorkItem same = ReviewedMerge::plan(
        {reviewed(describedItem(id(6), id(14), 0, 600, kA, QStringLiteral("Notes"))),
         derived(block(id(8), {{id(16), 600, 700}}, std::nullopt, kA)),
         reviewed(describedItem(id(7), id(15), 700, 900, kA, QStringLiteral("Notes")))},
        {}, calendar());
    EXPECT_EQ(same.description(), QStringLiteral("Notes"));
    EXPECT_EQ(same.slices().size(), 3);

    const ReviewedWorkItem one = ReviewedMerge::plan(
        {reviewed(reviewedItem(id(6), id(14), 0, 600, kA)),
         reviewed(describedItem(id(7), id(15), 600, 900, kA, QStringLiteral("Only")))},
        {}, calendar());
    // When only one row has a description, that text is kept.
    EXPECT_EQ(one.description(), QStringLiteral("Only"));

    // Manual items carry no source slices, so their merge keeps the manual origin, has no slices
    // and still spans 0 to 900.
    const ReviewedWorkItem manual = ReviewedMerge::plan(
        {reviewed(manualItem(id(1), 0, 600, kA)), reviewed(manualItem(id(2), 600, 900, kA))}, {},
        calendar());
    EXPECT_EQ(manual.origin(), ReviewedItemOrigin::manual);
    EXPECT_TRUE(manual.slices().isEmpty());
    EXPECT_EQ(manual.end(), at(900));
}

TEST(MergePlan, SubjectOrderBreaksEqualStartsByIdentifierText) {
    // Both subjects start at 0, so only their identifiers decide: id(0xA) precedes id(0xB), and no
    // subject precedes itself, as a strict ordering for sorting needs.
    const ReviewSubject a = reviewed(reviewedItem(id(0xB), id(10), 0, 600, kA));
    const ReviewSubject b = derived(block(id(0xA), {{id(11), 0, 300}}, kA));
    EXPECT_TRUE(ReviewedMerge::subjectPrecedes(b, a));
    EXPECT_FALSE(ReviewedMerge::subjectPrecedes(a, b));
    EXPECT_FALSE(ReviewedMerge::subjectPrecedes(a, a));
}
