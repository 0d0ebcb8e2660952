#pragma once

#include "domain/ActivitySegment.h"
#include "domain/AttributionEvaluation.h"
#include "domain/SegmentReview.h"

#include <QUuid>

namespace marrowby {

// One piece of a work block: an observed segment, or a piece cut out of one (then carrying
// its own derived identifier and bounds), with what the rules and the user decided for it.
struct WorkBlockSegment {
    ActivitySegment segment;
    QUuid sourceSegmentID; // the stored segment; equals segment.id when the piece was not cut
    AttributionEvaluation evaluation;
    SegmentReview review; // the source segment's review, or SegmentReview::unreviewed()

    bool operator==(const WorkBlockSegment&) const = default;
};

inline size_t qHash(const WorkBlockSegment& piece, size_t seed = 0) {
    return qHashMulti(seed, piece.segment, piece.sourceSegmentID, piece.evaluation, piece.review);
}

} // namespace marrowby
