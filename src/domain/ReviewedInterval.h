#pragma once

#include "domain/AttributionAssignment.h"
#include "domain/ReviewedItemOrigin.h"
#include "domain/ReviewedSourceSlice.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// One included piece of a day's reviewed work as the day revision sees it: a reviewed item,
// or a derived block whose assignment may still be absent.
struct ReviewedInterval {
    QUuid id;
    Instant start;
    Instant end;
    ReviewedItemOrigin origin = ReviewedItemOrigin::observedReviewed;
    std::optional<AttributionAssignment> assignment;
    std::optional<QString> description;
    QList<ReviewedSourceSlice> slices;

    bool operator==(const ReviewedInterval&) const = default;
};

inline size_t qHash(const ReviewedInterval& interval, size_t seed = 0) {
    seed = qHashMulti(seed, interval.id, interval.start, interval.end, interval.origin);
    seed = qHashOptional(interval.assignment, seed);
    seed = qHashOptional(interval.description, seed);
    return qHash(interval.slices, seed);
}

} // namespace marrowby
