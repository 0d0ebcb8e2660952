#pragma once

#include "domain/SegmentReview.h"

#include <QCoroTask>
#include <QHash>
#include <QUuid>

namespace marrowby {

// The user's decisions on recorded segments, keyed by segment identifier. Only reviews that
// carry a decision are kept: one without an assignment and not ignored is never stored.
class SegmentReviewRepository {
public:
    virtual ~SegmentReviewRepository() = default;

    // Every stored review that carries a decision. One unreadable row fails the whole read.
    virtual QCoro::Task<QHash<QUuid, SegmentReview>> fetchSegmentReviews() = 0;
    // Writes every review of the map in one save, or none of them: each is inserted or
    // overwritten, and a review without a decision removes the segment's stored one.
    virtual QCoro::Task<void> saveSegmentReviews(QHash<QUuid, SegmentReview> reviews) = 0;
};

} // namespace marrowby
