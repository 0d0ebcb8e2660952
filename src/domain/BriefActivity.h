#pragma once

#include "domain/Instant.h"

#include <QUuid>

namespace marrowby {

// A short stretch of observed work that was not made into a block. Its identifier is the
// segment's, or a derived one when the stretch is a piece of a segment.
struct BriefActivity {
    QUuid id;
    Instant start;
    Instant end;

    double duration() const { return end - start; }
    bool operator==(const BriefActivity&) const = default;
};

inline size_t qHash(const BriefActivity& activity, size_t seed = 0) {
    return qHashMulti(seed, activity.id, activity.start, activity.end);
}

} // namespace marrowby
