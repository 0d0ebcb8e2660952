/*
 * Tests ReviewedSplit, which divides one row at an instant into two new reviewed items. The row is
 * either a stored reviewed item or a derived work block. plan refuses an instant that is not
 * strictly inside the row or that the given calendar puts on another day. It copies day, origin,
 * assignment, description and disposition to both halves, divides the source slices with
 * divideSlices, and gives each half a fresh identifier. The Plan's mutation upserts both halves
 * and deletes the original only when a stored item was consumed; refusals are read through
 * editRefusal as ReviewedEditProblem kinds.
 */
#include "ReviewBlockTestData.h"
#include "review/engine/ReviewedSplit.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

// The assignment every row here carries, so tests can check that both halves keep it.
const AttributionAssignment kA{id(0xC1), id(0xA1), true};

using Kind = ReviewedEditProblem::Kind;

// A 1200 s item with id 5 made of two 600 s slices from sources 10 and 11, so a split can land
// inside a slice or on their shared boundary; callers vary only the disposition.
ReviewedWorkItem
twoSliceItem(ReviewedItemDisposition disposition = ReviewedItemDisposition::included) {
    const CalendarContext cal = calendar();
    return ReviewedWorkItem(id(5), cal.day(at(0)), at(0), at(1200),
                            ReviewedItemOrigin::observedReviewed, kA, QStringLiteral("Draft"),
                            {{id(10), at(0), at(600)}, {id(11), at(600), at(1200)}}, disposition,
                            cal);
}

} // namespace

TEST(SplitPlan, RefusesInstantsNotStrictlyInsideTheRow) {
    const ReviewSubject row = ReviewSubject::reviewed(twoSliceItem());
    // Both ends, 0 and 1200, are refused like points outside the row, so neither half can ever be
    // empty.
    for (double instant : {0.0, 1200.0, -10.0, 1500.0}) {
        SCOPED_TRACE(instant);
        EXPECT_EQ(editRefusal([&] { ReviewedSplit::plan(row, at(instant), calendar()); }),
                  Kind::splitPointNotInsideInterval);
    }
}

TEST(SplitPlan, RefusesAnInstantTheCalendarPutsOnAnotherDay) {
    // 09:00 to 17:00 in Berlin runs from 17:00 to 01:00 the next day in Tokyo.
    const CalendarContext berlin = calendar();
    // The item is built on the Berlin calendar but planned with the Tokyo one: 7.5 h after start
    // is 16:30 in Berlin but 00:30 of the next Tokyo day, so plan checks the day with the calendar
    // it is given, not the item's own.
    const ReviewedWorkItem item(id(5), berlin.day(at(0)), at(0), at(8 * 3600),
                                ReviewedItemOrigin::manual, kA, std::nullopt, {},
                                ReviewedItemDisposition::included, berlin);
    const CalendarContext tokyo = test::calendarIn("Asia/Tokyo");
    EXPECT_EQ(editRefusal([&] {
                  ReviewedSplit::plan(ReviewSubject::reviewed(item), at(7.5 * 3600), tokyo);
              }),
              Kind::splitPointOutsideDay);
}

TEST(SplitPlan, DividesAReviewedItemAndConsumesIt) {
    const ReviewedWorkItem item = twoSliceItem();
    const ReviewedSplit::Plan plan =
        ReviewedSplit::plan(ReviewSubject::reviewed(item), at(900), calendar());
    EXPECT_EQ(plan.consumed, item.id());
    EXPECT_EQ(plan.first.start(), at(0));
    EXPECT_EQ(plan.first.end(), at(900));
    EXPECT_EQ(plan.second.start(), at(900));
    EXPECT_EQ(plan.second.end(), at(1200));
    EXPECT_EQ(plan.first.slices(),
              (QList<ReviewedSourceSlice>{{id(10), at(0), at(600)}, {id(11), at(600), at(900)}}));
    EXPECT_EQ(plan.second.slices(), (QList<ReviewedSourceSlice>{{id(11), at(900), at(1200)}}));
    // Everything but interval, slices and identifier is copied unchanged to both halves.
    for (const ReviewedWorkItem* half : {&plan.first, &plan.second}) {
        EXPECT_EQ(half->day(), item.day());
        EXPECT_EQ(half->origin(), item.origin());
        EXPECT_EQ(half->assignment(), kA);
        EXPECT_EQ(half->description(), QStringLiteral("Draft"));
        EXPECT_EQ(half->disposition(), ReviewedItemDisposition::included);
        EXPECT_NE(half->id(), item.id());
    }
    EXPECT_NE(plan.first.id(), plan.second.id());

    // A stored item is consumed: the mutation deletes it and upserts the halves in first, second
    // order, and touches no segment reviews, consumed segments or approval.
    const ReviewedLayerMutation mutation = plan.mutation();
    EXPECT_EQ(mutation.upserts, (QList<ReviewedWorkItem>{plan.first, plan.second}));
    EXPECT_EQ(mutation.deletions, QList<QUuid>{item.id()});
    EXPECT_TRUE(mutation.reviewUpserts.isEmpty());
    EXPECT_TRUE(mutation.consumedSegmentIDs.isEmpty());
    EXPECT_FALSE(mutation.approval);

    // The same split planned again yields new identifiers, so plan mints them per call rather than
    // deriving them from its input.
    const ReviewedSplit::Plan again =
        ReviewedSplit::plan(ReviewSubject::reviewed(item), at(900), calendar());
    EXPECT_NE(again.first.id(), plan.first.id());
    EXPECT_NE(again.second.id(), plan.second.id());
}

TEST(SplitPlan, SplitsADerivedBlockIntoTwoNewItemsWithoutConsumingAnything) {
    // A derived block is not stored, so nothing is consumed or deleted; its halves become
    // observedReviewed items carrying the block's assignment. The cut at 600 is the slice
    // boundary, so each slice goes whole to one side.
    const WorkBlock b = block(id(1), {{id(10), 0, 600}, {id(11), 600, 1200}}, std::nullopt, kA);
    const ReviewedSplit::Plan plan =
        ReviewedSplit::plan(ReviewSubject::derived(b), at(600), calendar());
    EXPECT_EQ(plan.consumed, std::nullopt);
    EXPECT_EQ(plan.first.slices(), (QList<ReviewedSourceSlice>{{id(10), at(0), at(600)}}));
    EXPECT_EQ(plan.second.slices(), (QList<ReviewedSourceSlice>{{id(11), at(600), at(1200)}}));
    EXPECT_EQ(plan.first.assignment(), kA);
    EXPECT_EQ(plan.first.origin(), ReviewedItemOrigin::observedReviewed);
    EXPECT_NE(plan.first.id(), b.id);
    EXPECT_TRUE(plan.mutation().deletions.isEmpty());

    // A derived block without an assignment cannot become reviewed items and is refused.
    EXPECT_EQ(editRefusal([] {
                  ReviewedSplit::plan(ReviewSubject::derived(block(id(1), {{id(10), 0, 600}})),
                                      at(300), calendar());
              }),
              Kind::workHasNoAssignment);
}

TEST(SplitPlan, KeepsIgnoredAndManualItemsAsTheyAre) {
    // Ignored disposition and manual origin carry over to both halves; a manual item has no
    // slices, so neither half gains any.
    const ReviewedSplit::Plan ignored =
        ReviewedSplit::plan(ReviewSubject::reviewed(twoSliceItem(ReviewedItemDisposition::ignored)),
                            at(300), calendar());
    EXPECT_EQ(ignored.first.disposition(), ReviewedItemDisposition::ignored);
    EXPECT_EQ(ignored.second.disposition(), ReviewedItemDisposition::ignored);

    const ReviewedSplit::Plan manual = ReviewedSplit::plan(
        ReviewSubject::reviewed(manualItem(id(6), 0, 600, kA, QStringLiteral("Call"))), at(200),
        calendar());
    EXPECT_EQ(manual.first.origin(), ReviewedItemOrigin::manual);
    EXPECT_EQ(manual.second.origin(), ReviewedItemOrigin::manual);
    EXPECT_TRUE(manual.first.slices().isEmpty());
    EXPECT_TRUE(manual.second.slices().isEmpty());
    EXPECT_EQ(manual.second.description(), QStringLiteral("Call"));
}

TEST(SplitPlan, DivideSlicesSendsEachSliceByWhereItLiesAgainstTheInstant) {
    // The slices are out of time order, and both outputs keep input order rather than sorting. At
    // 300, slice 10 ends on the instant and goes before, slice 11 starts there and goes after; at
    // 450, slice 11 straddles and is cut into 300–450 and 450–600, each piece placed where slice
    // 11 stood.
    const QList<ReviewedSourceSlice> slices{
        {id(12), at(600), at(900)}, {id(10), at(0), at(300)}, {id(11), at(300), at(600)}};
    const auto [before, after] = ReviewedSplit::divideSlices(slices, at(300));
    EXPECT_EQ(before, (QList<ReviewedSourceSlice>{{id(10), at(0), at(300)}}));
    EXPECT_EQ(after,
              (QList<ReviewedSourceSlice>{{id(12), at(600), at(900)}, {id(11), at(300), at(600)}}));

    const auto [left, right] = ReviewedSplit::divideSlices(slices, at(450));
    EXPECT_EQ(left,
              (QList<ReviewedSourceSlice>{{id(10), at(0), at(300)}, {id(11), at(300), at(450)}}));
    EXPECT_EQ(right,
              (QList<ReviewedSourceSlice>{{id(12), at(600), at(900)}, {id(11), at(450), at(600)}}));
}
