#pragma once

#include <QHash>

namespace marrowby {

using ::qHash;

// Whether a day is ready to bill: its approval exists and matches the current revision.
enum class ReviewedDayStatus { notReady, ready };

inline size_t qHash(ReviewedDayStatus status, size_t seed = 0) {
    return qHash(int(status), seed);
}

} // namespace marrowby
