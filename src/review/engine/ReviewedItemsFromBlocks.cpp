/*
 * Turns derived work blocks into reviewed items. effectiveAssignment prefers the user's assignment
 * over the rules'. reviewedItemFromBlock builds one included, observed item from a block.
 * reviewedItemsForDerivedBlocks does this for each block not ignored.
 */
#include "review/engine/ReviewedItemsFromBlocks.h"

#include "domain/EditRefusal.h"

namespace marrowby {

std::optional<AttributionAssignment> effectiveAssignment(const WorkBlock& block) {
    // A user assignment wins even when the rules assigned something else or reported conflicts.
    if (block.review.assignment)
        return block.review.assignment;
    return block.attribution.assignment;
}

ReviewedWorkItem
reviewedItemFromBlock(const WorkBlock& block,
                      const std::optional<AttributionAssignment>& assignmentOverride,
                      const std::optional<QString>& description, const QUuid& itemID,
                      const CalendarContext& calendar) {
    const std::optional<AttributionAssignment> assignment =
        assignmentOverride ? assignmentOverride : effectiveAssignment(block);
    if (!assignment)
        throw ReviewedEditProblem::of(ReviewedEditProblem::Kind::workHasNoAssignment);
    // The item's constructor runs the reviewed-item checks in their order, sorts the slices and
    // cleans the description.
    return ReviewedWorkItem(itemID, calendar.day(block.start), block.start, block.end,
                            ReviewedItemOrigin::observedReviewed, *assignment, description,
                            block.sourceSlices(), ReviewedItemDisposition::included, calendar);
}

QList<ReviewedWorkItem> reviewedItemsForDerivedBlocks(const QList<WorkBlock>& blocks,
                                                      const CalendarContext& calendar) {
    QList<ReviewedWorkItem> items;
    for (const WorkBlock& block : blocks) {
        if (block.review.isIgnored)
            continue;
        // Each call draws a fresh random identifier, so two walks over the same blocks give items
        // with different identifiers.
        items.append(reviewedItemFromBlock(block, std::nullopt, std::nullopt, QUuid::createUuid(),
                                           calendar));
    }
    return items;
}

} // namespace marrowby
