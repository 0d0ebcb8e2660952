/*
 * Answers every question about a review row from whichever value the variant holds. A block's
 * fields are read directly, and an item's through its accessors.
 */
#include "domain/ReviewSubject.h"

namespace marrowby {

QUuid ReviewSubject::id() const {
    return isDerived() ? block()->id : item()->id();
}

Instant ReviewSubject::start() const {
    return isDerived() ? block()->start : item()->start();
}

Instant ReviewSubject::end() const {
    return isDerived() ? block()->end : item()->end();
}

bool ReviewSubject::isBillable() const {
    // An item always carries an assignment. A block may have none, and then the user's review
    // choice wins over the rules' attribution.
    if (const ReviewedWorkItem* reviewedItem = item())
        return reviewedItem->assignment().isBillable;
    if (block()->review.assignment)
        return block()->review.assignment->isBillable;
    if (block()->attribution.assignment)
        return block()->attribution.assignment->isBillable;
    return false;
}

bool ReviewSubject::isIgnoredObservedItem() const {
    const ReviewedWorkItem* reviewedItem = item();
    return reviewedItem && reviewedItem->origin() == ReviewedItemOrigin::observedReviewed &&
           reviewedItem->disposition() == ReviewedItemDisposition::ignored;
}

size_t qHash(const ReviewSubject& subject, size_t seed) {
    // The leading 0 or 1 keeps a block and an item with equal content hashes apart.
    if (const WorkBlock* block = subject.block())
        return qHashMulti(seed, 0, *block);
    return qHashMulti(seed, 1, *subject.item());
}

} // namespace marrowby
