#pragma once

#include "domain/ReviewedDayApproval.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/SegmentReview.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <optional>

namespace marrowby {

// One edit of the reviewed layer, applied by the store in one transaction and in this order:
// deletions, upserts, review writes, removal of consumed reviews, then the approval. So an
// identifier both deleted and upserted ends up upserted, and a segment both written and
// consumed ends with no review.
struct ReviewedLayerMutation {
    QList<ReviewedWorkItem> upserts;
    QList<QUuid> deletions;
    // A review without a decision removes the stored one.
    QHash<QUuid, SegmentReview> reviewUpserts;
    QList<QUuid> consumedSegmentIDs;
    // Absent leaves the day's stored approval untouched.
    std::optional<ReviewedDayApproval> approval;

    bool isEmpty() const {
        return upserts.isEmpty() && deletions.isEmpty() && reviewUpserts.isEmpty() &&
               consumedSegmentIDs.isEmpty() && !approval;
    }
};

} // namespace marrowby
