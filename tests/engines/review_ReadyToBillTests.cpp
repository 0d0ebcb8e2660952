/*
 * Checks how ReadyToBillEligibility turns a day's work blocks and reviewed items into an ordered
 * list of blockers with one combined reason text, and how dayRevision fingerprints only the
 * included work. Fixtures come from the shared review test data, and the third argument of block
 * is the user's assignment while the fourth is the rules' assignment. The last test runs
 * WorkBlockBuilder end to end. It builds blocks, checks that they are eligible, stores items
 * derived from them, rebuilds, and expects the reloaded day to reproduce the approved fingerprint.
 */
#include "ReviewBlockTestData.h"
#include "review/engine/ReadyToBillEligibility.h"
#include "review/engine/ReviewedItemsFromBlocks.h"
#include "review/engine/WorkBlockBuilder.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

// kA and kB share client id(0xC1) but differ in project and billable flag, so every comparison of
// assignments sees them as different targets.
const AttributionAssignment kA{id(0xC1), id(0xA1), true};
const AttributionAssignment kB{id(0xC1), id(0xA2), false};

using Blocker = ReadyToBillBlocker;

// Keeps only the blocker list from evaluate, so tests can compare it directly with an expected
// list.
QList<Blocker> blockers(const QList<WorkBlock>& blocks, const QList<ReviewedWorkItem>& items) {
    return ReadyToBillEligibility::evaluate(blocks, items).blockers;
}

// Takes the block by value and marks the copy with one conflicting rule. Whether that yields
// conflictedWork depends on which assignments the block carries, as the third test shows.
WorkBlock conflicted(WorkBlock b) {
    b.attribution.conflictingRuleIDs = {id(0x77)};
    return b;
}

} // namespace

TEST(ReadyToBill, ADayWithoutIncludedWorkHasNothingToMakeReady) {
    // With no blocks and no items, noIncludedWork is the only blocker.
    const ReadyToBillEligibility empty = ReadyToBillEligibility::evaluate({}, {});
    EXPECT_EQ(empty.blockers, QList<Blocker>{Blocker::noIncludedWork});
    EXPECT_EQ(ReadyToBillEligibility::reasonText(empty),
              QStringLiteral("There is no work on this day to make ready."));
    // An ignored block and an ignored item still leave no included work, so disposition decides
    // here, not mere presence.
    EXPECT_EQ(
        blockers({ignoredBlock(block(id(1), {{id(10), 0, 600}}))},
                 {reviewedItem(id(2), id(11), 600, 900, kA, ReviewedItemDisposition::ignored)}),
        QList<Blocker>{Blocker::noIncludedWork});
    // eligible() carries no blockers, and its reason text is nullopt rather than an empty string.
    EXPECT_TRUE(ReadyToBillEligibility::eligible().isEligible());
    EXPECT_EQ(ReadyToBillEligibility::reasonText(ReadyToBillEligibility::eligible()), std::nullopt);
}

TEST(ReadyToBill, ReportsEachBlockerOnceInReportingOrder) {
    // Ten unassigned blocks still produce unassignedWork only once in the result.
    QList<WorkBlock> unassigned;
    for (int i = 0; i < 10; ++i)
        unassigned << block(id(100 + i), {{id(200 + i), i * 100.0, i * 100.0 + 100}});
    // The two included items overlap from 2500 to 2600.
    const QList<ReviewedWorkItem> overlapping{reviewedItem(id(1), id(10), 2000, 2600, kA),
                                              reviewedItem(id(2), id(11), 2500, 3000, kA)};
    // The conflicted block has the rules' assignment kA but no user assignment, so it counts as
    // conflicted rather than unassigned.
    const ReadyToBillEligibility eligibility = ReadyToBillEligibility::evaluate(
        unassigned +
            QList<WorkBlock>{conflicted(block(id(3), {{id(12), 4000, 4600}}, std::nullopt, kA))},
        overlapping);
    // The order is fixed by blocker kind, not by input order: the unassigned blocks come first in
    // the input, yet overlap is reported first.
    EXPECT_EQ(eligibility.blockers,
              (QList<Blocker>{Blocker::overlappingReviewedWork, Blocker::unassignedWork,
                              Blocker::conflictedWork}));
    // The reason text is each blocker's sentence, joined by one space in blocker order.
    EXPECT_EQ(ReadyToBillEligibility::reasonText(eligibility),
              QStringLiteral("Two reviewed items claim the same time, so this day cannot be "
                             "totalled honestly. Some work has no client and project yet. Two "
                             "rules disagree about some of this work."));
}

TEST(ReadyToBill, TheUsersAssignmentSettlesConflictsAndMissingAssignments) {
    // The user's kB settles the rule conflict even though it differs from the rules' kA.
    EXPECT_TRUE(blockers({conflicted(block(id(1), {{id(10), 0, 600}}, kB, kA))}, {}).isEmpty());
    // Only the rules' assignment plus a conflict leaves the block conflicted.
    EXPECT_EQ(blockers({conflicted(block(id(1), {{id(10), 0, 600}}, std::nullopt, kA))}, {}),
              QList<Blocker>{Blocker::conflictedWork});
    // With no assignment at all, only unassignedWork is reported, not conflictedWork as well.
    EXPECT_EQ(blockers({conflicted(block(id(1), {{id(10), 0, 600}}))}, {}),
              QList<Blocker>{Blocker::unassignedWork});
    // Ignored blocks are not looked at.
    EXPECT_TRUE(blockers({ignoredBlock(block(id(1), {{id(10), 0, 600}})),
                          block(id(2), {{id(11), 600, 900}}, kA)},
                         {})
                    .isEmpty());
}

TEST(ReadyToBill, OnlyIncludedItemsThatReallyOverlapBlock) {
    // The ignored item overlaps 300 to 600, but only included items are compared.
    EXPECT_TRUE(
        blockers({}, {reviewedItem(id(1), id(10), 0, 600, kA),
                      reviewedItem(id(2), id(11), 300, 900, kA, ReviewedItemDisposition::ignored)})
            .isEmpty());
    // Items that merely touch at 600 do not overlap, whatever their order in the list.
    EXPECT_TRUE(blockers({}, {reviewedItem(id(1), id(10), 600, 900, kA),
                              reviewedItem(id(2), id(11), 0, 600, kA)})
                    .isEmpty());
}

TEST(DayRevision, IsTheFingerprintOfTheIncludedItemsAndBlocks) {
    const ReviewedWorkItem item = describedItem(id(1), id(10), 0, 600, kA, QStringLiteral("Notes"));
    const ReviewedWorkItem ignoredItem =
        reviewedItem(id(2), id(11), 600, 900, kB, ReviewedItemDisposition::ignored);
    const WorkBlock ruled =
        block(id(3), {{id(12), 900, 1000}, {id(13), 1000, 1200}}, std::nullopt, kB);
    const WorkBlock unassigned = block(id(4), {{id(14), 1200, 1500}});
    const WorkBlock ignored = ignoredBlock(block(id(5), {{id(15), 1500, 1800}}, kA));

    // Included items keep their description and slices. The ruled block falls back to the rules'
    // kB with no description, and the unassigned block has no assignment. The ignored item and the
    // ignored block have no entry.
    const QList<ReviewedInterval> expected{
        {item.id(), item.start(), item.end(), ReviewedItemOrigin::observedReviewed, kA,
         QStringLiteral("Notes"), item.slices()},
        {ruled.id,
         ruled.start,
         ruled.end,
         ReviewedItemOrigin::observedReviewed,
         kB,
         std::nullopt,
         {{id(12), at(900), at(1000)}, {id(13), at(1000), at(1200)}}},
        {unassigned.id,
         unassigned.start,
         unassigned.end,
         ReviewedItemOrigin::observedReviewed,
         std::nullopt,
         std::nullopt,
         {{id(14), at(1200), at(1500)}}},
    };
    const ReviewedDayRevision revision =
        dayRevision({item, ignoredItem}, {ruled, unassigned, ignored});
    EXPECT_EQ(revision, ReviewedDayRevision::fingerprint(expected));
    // The fingerprint value is always 64 characters long.
    EXPECT_EQ(revision.value.size(), 64);
    // The order of either list does not matter.
    EXPECT_EQ(dayRevision({ignoredItem, item}, {ignored, unassigned, ruled}), revision);

    // What is set aside does not count, whatever it says.
    const ReviewedWorkItem otherIgnored =
        reviewedItem(id(2), id(11), 600, 900, kA, ReviewedItemDisposition::ignored);
    EXPECT_EQ(dayRevision({item, otherIgnored}, {ruled, unassigned, ignored}), revision);
    // Leaving out the ignored entries entirely gives the same fingerprint as listing them.
    EXPECT_EQ(dayRevision({item}, {ruled, unassigned}), revision);

    // Every change of included work changes it.
    const CalendarContext cal = calendar();
    // Each list changes one thing about included work: the description, the disposition, the
    // billable flag, or bringing the other item back into the day.
    const QList<QList<ReviewedWorkItem>> changedItems{
        {item.revised(std::nullopt, std::optional<QString>(QStringLiteral("Other")), std::nullopt,
                      cal)},
        {item.revised(std::nullopt, std::nullopt, ReviewedItemDisposition::ignored, cal)},
        {item.revised(AttributionAssignment{kA.clientID, kA.projectID, false}, std::nullopt,
                      std::nullopt, cal)},
        {item,
         otherIgnored.revised(std::nullopt, std::nullopt, ReviewedItemDisposition::included, cal)},
    };
    for (const QList<ReviewedWorkItem>& items : changedItems)
        EXPECT_NE(dayRevision(items, {ruled, unassigned}), revision);
    // A new rule assignment on a block changes the fingerprint, and so does ignoring a block that
    // was counted before.
    WorkBlock reassigned = ruled;
    reassigned.attribution.assignment = kA;
    EXPECT_NE(dayRevision({item}, {reassigned, unassigned}), revision);
    EXPECT_NE(dayRevision({item}, {ruled, ignoredBlock(unassigned)}), revision);
}

TEST(DayRevision, MarkingADayReadyChangesItAndTheReloadedDayMatchesTheApproval) {
    const Catalog catalog;
    // One rule maps the Editor application to c1 and p1. The Browser segment has no rule and
    // relies on the review below.
    const WorkBlockBuilder builder(
        calendar(),
        AttributionEngine(AttributionEngine::precedenceOrder(
                              {rule(id(0x51), 0, appMatch(QStringLiteral("org.example.Editor")),
                                    catalog.c1, catalog.p1)}),
                          AssignmentDirectory(catalog.clients, catalog.projects)),
        ExclusionEngine(), std::nullopt);
    const QList<ActivitySegment> segments{
        work(id(10), QStringLiteral("org.example.Editor"), 0, 1800),
        work(id(11), QStringLiteral("org.example.Browser"), 1800, 3600),
    };
    const QList<ReviewedWorkItem> existing{manualItem(id(1), 4000, 5000, kB)};
    // The review gives segment id(11) the assignment kB.
    const QHash<QUuid, SegmentReview> reviews{{id(11), SegmentReview{kB, false, true}}};

    const QList<WorkBlock> blocks = builder.build(segments, reviews, existing).blocks;
    // The two segments are expected to give two blocks, and the manual item at 4000 to 5000 adds
    // none.
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(ReadyToBillEligibility::evaluate(blocks, existing).isEligible());
    const ReviewedDayRevision before = dayRevision(existing, blocks);

    // The stored day is the manual item plus one item derived from each non-ignored block.
    const QList<ReviewedWorkItem> stored =
        existing + reviewedItemsForDerivedBlocks(blocks, calendar());
    // The approval is fingerprinted with no blocks, because everything is now stored as items.
    const ReviewedDayRevision approved = dayRevision(stored, {});
    // The derived items carry fresh random identifiers, while the blocks were fingerprinted under
    // their own, so the fingerprint differs.
    EXPECT_NE(approved, before);

    // Once the stored items cover the segments, rebuilding yields no blocks, and the reloaded
    // fingerprint equals the approved one.
    const QList<WorkBlock> reloaded = builder.build(segments, reviews, stored).blocks;
    EXPECT_TRUE(reloaded.isEmpty());
    EXPECT_EQ(dayRevision(stored, reloaded), approved);
}
