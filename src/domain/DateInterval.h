#pragma once

#include "domain/Instant.h"

namespace marrowby {

// A span of instants; `end` is not before `start`.
struct DateInterval {
    Instant start;
    Instant end;

    double duration() const { return end - start; }
    bool operator==(const DateInterval&) const = default;
};

inline size_t qHash(const DateInterval& interval, size_t seed = 0) {
    return qHashMulti(seed, interval.start, interval.end);
}

} // namespace marrowby
