/*
 * Checks reviewedItemFromBlock, which turns one work block into an included, observed reviewed
 * item, and reviewedItemsForDerivedBlocks, which does the same for each non-ignored block in a
 * list. The assignment comes from an explicit override, then the user's review, then the rules.
 * Without any of these the conversion is refused before the item's interval is checked. Failures
 * are observed through editRefusal and itemProblem, which report the problem kind a call produces.
 * Times are seconds from a 09:00 base in the default calendar.
 */
#include "ReviewBlockTestData.h"
#include "review/engine/ReviewedItemsFromBlocks.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

// kA and kB share a client but differ in project and billable flag, while kC belongs to another
// client.
const AttributionAssignment kA{id(0xC1), id(0xA1), true};
const AttributionAssignment kB{id(0xC1), id(0xA2), false};
const AttributionAssignment kC{id(0xC2), id(0xA4), true};

// Seconds from the test base (09:00) to the next local midnight.
constexpr double kMidnight = 15 * 3600;

// Fixes the identifier to id(0x99) and uses the default calendar, so tests vary only the override
// and the description.
ReviewedWorkItem fromBlock(const WorkBlock& b,
                           std::optional<AttributionAssignment> assignmentOverride = std::nullopt,
                           std::optional<QString> description = std::nullopt) {
    return reviewedItemFromBlock(b, assignmentOverride, description, id(0x99), calendar());
}

} // namespace

TEST(ReviewedItemFromBlock, BuildsAnObservedItemWithTheBlocksSlicesAndTheGivenIdentifier) {
    // The item spans from the first slice's start to the block's end, 0 to 900, and its day comes
    // from the calendar at the start.
    const WorkBlock b = block(id(1), {{id(10), 0, 600}, {id(11), 600, 900}}, kA);
    const ReviewedWorkItem item = fromBlock(b);
    EXPECT_EQ(item.id(), id(0x99));
    EXPECT_EQ(item.day(), calendar().day(at(0)));
    EXPECT_EQ(item.start(), at(0));
    EXPECT_EQ(item.end(), at(900));
    EXPECT_EQ(item.origin(), ReviewedItemOrigin::observedReviewed);
    EXPECT_EQ(item.disposition(), ReviewedItemDisposition::included);
    EXPECT_EQ(item.description(), std::nullopt);
    EXPECT_EQ(item.slices(),
              (QList<ReviewedSourceSlice>{{id(10), at(0), at(600)}, {id(11), at(600), at(900)}}));
}

TEST(ReviewedItemFromBlock, TakesTheOverrideThenTheReviewThenTheRulesAssignment) {
    // This block carries the review kA and the rules' kB.
    const WorkBlock reviewedAndRuled = block(id(1), {{id(10), 0, 600}}, kA, kB);
    // The review wins over the rules, the override kC wins over both, and without a review the
    // rules' kB is used.
    EXPECT_EQ(fromBlock(reviewedAndRuled).assignment(), kA);
    EXPECT_EQ(fromBlock(reviewedAndRuled, kC).assignment(), kC);
    EXPECT_EQ(fromBlock(block(id(1), {{id(10), 0, 600}}, std::nullopt, kB)).assignment(), kB);
}

TEST(ReviewedItemFromBlock, WithoutAnyAssignmentRefusesBeforeCheckingTheInterval) {
    EXPECT_EQ(editRefusal([] {
                  fromBlock(block(id(1), {{id(10), 0, 600}}));
              }),
              ReviewedEditProblem::Kind::workHasNoAssignment);
    EXPECT_EQ(editRefusal([] {
                  // A zero-length block still reports the missing assignment, so the assignment
                  // check runs first.
                  fromBlock(block(id(1), {{id(10), 300, 300}}));
              }),
              ReviewedEditProblem::Kind::workHasNoAssignment);
}

TEST(ReviewedItemFromBlock, MayEndAtTheNextMidnightButNotLater) {
    // kMidnight is 15 hours, or 54000 seconds, after 09:00. An end exactly at midnight is accepted
    // as part of the day.
    const ReviewedWorkItem item =
        fromBlock(block(id(1), {{id(10), kMidnight - 600, kMidnight}}, kA));
    EXPECT_EQ(item.end(), at(kMidnight));
    EXPECT_EQ(itemProblem([] {
                  // Ending one second after midnight, at 54001, makes the item cross into the next
                  // local day.
                  fromBlock(block(id(1), {{id(10), kMidnight - 600, kMidnight + 1}}, kA));
              }),
              ReviewedItemProblem::crossesLocalDay);
}

TEST(ReviewedItemFromBlock, ReportsTheFirstSliceProblemInCheckOrder) {
    // A one-second hole between the pieces.
    EXPECT_EQ(itemProblem([] {
                  // The first slice ends at 600, but the next one starts at 601.
                  fromBlock(block(id(1), {{id(10), 0, 600}, {id(11), 601, 900}}, kA));
              }),
              ReviewedItemProblem::slicesNotContiguous);
    // The last piece ends before the block does.
    EXPECT_EQ(itemProblem([] {
                  WorkBlock b = block(id(1), {{id(10), 0, 600}}, kA);
                  // Moving the block's end to 700 leaves the last slice, which ends at 600, short
                  // of the item.
                  b.end = at(700);
                  fromBlock(b);
              }),
              ReviewedItemProblem::sliceOutsideItem);
    // An empty piece is reported although a hole follows it.
    EXPECT_EQ(
        itemProblem([] {
            // The 600 to 600 slice is empty, and a gap from 600 to 700 follows it.
            // sliceNotPositive is reported, so slice length is checked before contiguity.
            fromBlock(block(id(1), {{id(10), 0, 600}, {id(11), 600, 600}, {id(12), 700, 900}}, kA));
        }),
        ReviewedItemProblem::sliceNotPositive);
}

TEST(ReviewedItemFromBlock, CleansTheDescription) {
    const WorkBlock b = block(id(1), {{id(10), 0, 600}}, kA);
    // Whitespace alone becomes no description, and runs of whitespace, newlines included, collapse
    // to one space.
    EXPECT_EQ(fromBlock(b, std::nullopt, QStringLiteral("  \n \r\n ")).description(), std::nullopt);
    EXPECT_EQ(fromBlock(b, std::nullopt, QStringLiteral("a\n  b")).description(),
              QStringLiteral("a b"));
}

TEST(ReviewedItemFromBlock, TheDayFollowsTheCalendarsCurrentZone) {
    // The item's day takes its zone and its local midnight from the calendar passed in, not from
    // the default test calendar.
    const CalendarContext newYork = test::calendarIn("America/New_York");
    // 09:00 in Berlin is 04:00 in New York, on the same date.
    const ReviewedWorkItem item = reviewedItemFromBlock(block(id(1), {{id(10), 0, 600}}, kA),
                                                        std::nullopt, std::nullopt, id(2), newYork);
    EXPECT_EQ(item.day().timeZoneIdentifier, QStringLiteral("America/New_York"));
    EXPECT_EQ(item.day().start, test::instantAt("2026-03-10T00:00:00", "America/New_York"));
}

TEST(ReviewedItemsForDerivedBlocks, SkipsIgnoredBlocksAndGivesNewIdentifiersEveryTime) {
    // An empty list gives no items.
    EXPECT_TRUE(reviewedItemsForDerivedBlocks({}, calendar()).isEmpty());
    // Ignored blocks are not even checked for an assignment.
    EXPECT_TRUE(reviewedItemsForDerivedBlocks({ignoredBlock(block(id(1), {{id(10), 0, 600}})),
                                               ignoredBlock(block(id(2), {{id(11), 600, 900}}))},
                                              calendar())
                    .isEmpty());

    // The middle block is ignored. The results keep input order, and the third block falls back to
    // the rules' kB.
    const QList<WorkBlock> blocks{block(id(1), {{id(10), 0, 600}}, kA),
                                  ignoredBlock(block(id(2), {{id(11), 600, 900}})),
                                  block(id(3), {{id(12), 900, 1200}}, std::nullopt, kB)};
    const QList<ReviewedWorkItem> first = reviewedItemsForDerivedBlocks(blocks, calendar());
    const QList<ReviewedWorkItem> second = reviewedItemsForDerivedBlocks(blocks, calendar());
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].start(), at(0));
    EXPECT_EQ(first[1].start(), at(900));
    EXPECT_EQ(first[1].assignment(), kB);
    for (const ReviewedWorkItem& item : first) {
        EXPECT_NE(item.id(), id(1));
        EXPECT_NE(item.id(), id(3));
        // Identifiers are freshly generated random UUIDs, never the block identifiers, and two
        // runs over the same blocks give different ones.
        EXPECT_EQ(item.id().version(), QUuid::Random);
    }
    EXPECT_NE(first[0].id(), second[0].id());
    EXPECT_NE(first[1].id(), second[1].id());
}

TEST(ReviewedItemsForDerivedBlocks, TheFirstFailureEndsTheWalk) {
    // The second block lacks an assignment and the third has an empty slice. The reported problem
    // is the missing assignment, so the walk stops at the second block.
    const QList<WorkBlock> blocks{block(id(1), {{id(10), 0, 600}}, kA),
                                  block(id(2), {{id(11), 600, 900}}),
                                  block(id(3), {{id(12), 900, 900}}, kA)};
    EXPECT_EQ(editRefusal([&] { reviewedItemsForDerivedBlocks(blocks, calendar()); }),
              ReviewedEditProblem::Kind::workHasNoAssignment);
}
