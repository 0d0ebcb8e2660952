#pragma once

#include "domain/AttributionAssignment.h"
#include "domain/RawEnum.h"

#include <optional>

namespace marrowby {

// The user's decision about one observed segment that has not become reviewed work. Always
// held keyed by the segment's identifier; it does not carry that identifier itself.
struct SegmentReview {
    std::optional<AttributionAssignment> assignment;
    bool isIgnored = false;
    bool isConfirmed = false;

    // No decision at all: what a segment without a stored review reads as.
    static SegmentReview unreviewed() { return {}; }

    // No assignment and not ignored; confirmation alone is no decision.
    bool isEmpty() const { return !assignment && !isIgnored; }
    bool hasDecision() const { return !isEmpty(); }
    bool isConfirmedWithAssignment() const { return isConfirmed && assignment.has_value(); }

    bool operator==(const SegmentReview&) const = default;
};

inline size_t qHash(const SegmentReview& review, size_t seed = 0) {
    seed = qHashOptional(review.assignment, seed);
    return qHashMulti(seed, review.isIgnored, review.isConfirmed);
}

} // namespace marrowby
