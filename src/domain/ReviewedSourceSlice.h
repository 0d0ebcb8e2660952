#pragma once

#include "domain/Instant.h"

#include <QUuid>

namespace marrowby {

// The part start..end of one observed segment that a reviewed item covers.
struct ReviewedSourceSlice {
    QUuid segmentID;
    Instant start;
    Instant end;

    bool operator==(const ReviewedSourceSlice&) const = default;
};

inline size_t qHash(const ReviewedSourceSlice& slice, size_t seed = 0) {
    return qHashMulti(seed, slice.segmentID, slice.start, slice.end);
}

// Slice order: by start, then end, then the upper-case text of the segment identifier.
bool sliceOrderLess(const ReviewedSourceSlice& a, const ReviewedSourceSlice& b);

} // namespace marrowby
