#pragma once

#include <QHash>
#include <QString>

namespace marrowby {

using ::qHash;

// Why a reviewed item cannot exist, in the order the checks run. Thrown by the validating
// constructor; it has no sentence of its own, the store names it in its read failures.
enum class ReviewedItemProblem {
    emptyInterval,
    crossesLocalDay,
    manualItemHasSlices,
    observedItemHasNoSlices,
    sliceNotPositive,
    sliceOutsideItem,
    slicesNotContiguous,
};

// The case name, e.g. "crossesLocalDay".
QString problemName(ReviewedItemProblem problem);

inline size_t qHash(ReviewedItemProblem problem, size_t seed = 0) {
    return qHash(int(problem), seed);
}

} // namespace marrowby
