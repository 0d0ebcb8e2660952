#pragma once

#include "domain/Instant.h"

#include <algorithm>

namespace marrowby {

// A span of instants; `end` is not before `start`.
struct DateInterval {
    Instant start;
    Instant end;

    double duration() const { return end - start; }
    bool operator==(const DateInterval&) const = default;
};

// The least interval that covers both.
inline DateInterval spanning(const DateInterval& a, const DateInterval& b) {
    return DateInterval{std::min(a.start, b.start), std::max(a.end, b.end)};
}

inline size_t qHash(const DateInterval& interval, size_t seed = 0) {
    return qHashMulti(seed, interval.start, interval.end);
}

} // namespace marrowby
