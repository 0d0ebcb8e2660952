/*
 * Maps a block's resolution, or a reviewed item's origin and disposition, to the symbol, label,
 * detail and row tint that the timeline and the inspector show. It also derives the inspector's
 * caption from these. Blocks and reviewed items share the ignored and confirmed presentations, so
 * both kinds of work look alike in those states. A block's caption differs from its row detail
 * only when the block carries a review assignment.
 */
#include "review/model/ReviewStatePresentation.h"

namespace marrowby {

namespace {

// blockStateCaption also uses this directly, so an ignored block reads the same in its row and its
// caption.
const QString kIgnoredDetail = QStringLiteral("Ignored \u00B7 not work");
const QString kSuggestedDetail = QStringLiteral("Suggested \u2014 High confidence");

ReviewStatePresentation ignored() {
    return {QStringLiteral("eye.slash"), QStringLiteral("Ignored"), kIgnoredDetail,
            ReviewRowTint::tertiary};
}

ReviewStatePresentation confirmed() {
    return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Confirmed"),
            QStringLiteral("Confirmed"), ReviewRowTint::plain};
}

} // namespace

ReviewStatePresentation ReviewStatePresentation::of(const WorkBlock& block) {
    switch (block.resolution()) {
    case WorkBlock::Resolution::ignored:
        return ignored();
    case WorkBlock::Resolution::assignedInReview:
        return confirmed();
    case WorkBlock::Resolution::unassigned:
        return {QStringLiteral("circle.dashed"), QStringLiteral("Unassigned"),
                QStringLiteral("Unassigned"), ReviewRowTint::tint};
    case WorkBlock::Resolution::needsReview:
        return {QStringLiteral("exclamationmark.circle"), QStringLiteral("Needs review"),
                QStringLiteral("Needs review"), ReviewRowTint::orange};
    case WorkBlock::Resolution::suggested:
        // Suggested leaves the switch, so the return below also covers any resolution value not
        // listed.
        break;
    }
    return {QStringLiteral("circle.dotted.circle"), QStringLiteral("Suggested"), kSuggestedDetail,
            ReviewRowTint::plain};
}

ReviewStatePresentation ReviewStatePresentation::of(const ReviewedWorkItem& item) {
    if (item.origin() == ReviewedItemOrigin::manual)
        return {QStringLiteral("pencil.circle"), QStringLiteral("Manual"), QStringLiteral("Manual"),
                ReviewRowTint::plain};
    if (item.disposition() == ReviewedItemDisposition::ignored)
        return ignored();
    return confirmed();
}

QString blockStateCaption(const WorkBlock& block) {
    if (block.resolution() == WorkBlock::Resolution::ignored)
        return kIgnoredDetail;
    // Checked after ignored but before the resolution. Any block with a review assignment reads
    // "Confirmed" or "Manually assigned", whatever its resolution would show.
    if (block.review.assignment)
        return block.review.isConfirmedWithAssignment() ? QStringLiteral("Confirmed")
                                                        : QStringLiteral("Manually assigned");
    return ReviewStatePresentation::of(block).detail;
}

QString reviewStateCaption(const ReviewSubject& subject) {
    // A subject with a reviewed item uses the item; otherwise it must have a block, which is
    // dereferenced without a check.
    if (const ReviewedWorkItem* item = subject.item())
        return ReviewStatePresentation::of(*item).detail;
    return blockStateCaption(*subject.block());
}

} // namespace marrowby
