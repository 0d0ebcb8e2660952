#pragma once

#include "domain/ActivitySegment.h"
#include "domain/DateInterval.h"
#include "domain/ReviewedWorkItem.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <span>

namespace marrowby {

// How reviewed work covers time, and what is left of a segment outside it. A coverage is a
// list of intervals sorted by start and separated by gaps of positive length.

// Interval order: earlier start first; on equal starts, earlier end first.
bool intervalPrecedes(const DateInterval& a, const DateInterval& b);

// Merges intervals sorted by intervalPrecedes into a coverage; an interval that starts where
// the previous one ends is merged too.
QList<DateInterval> mergeCoveredIntervals(const QList<DateInterval>& sortedIntervals);

// The time the items' source slices cover, whatever the items' origin and disposition (time
// set aside as not work is decided as much as included work). Slices are taken by time alone.
QList<DateInterval> reviewedCoverage(const QList<ReviewedWorkItem>& items);

// The parts of `interval` outside the coverage, in time order. A zero-length interval leaves
// nothing; an untouched interval comes back whole.
QList<DateInterval> uncoveredPieces(const DateInterval& interval,
                                    std::span<const DateInterval> coverage);
inline QList<DateInterval> uncoveredPieces(const DateInterval& interval,
                                           const QList<DateInterval>& coverage) {
    return uncoveredPieces(interval, std::span(coverage.constData(), size_t(coverage.size())));
}

// The part of a coverage (as reviewedCoverage gives it) that can overlap `interval`, found by
// binary search: cutting with it gives what cutting with the whole coverage gives.
std::span<const DateInterval> coverageNear(const QList<DateInterval>& coverage,
                                           const DateInterval& interval);

// True when some interval of the list starts before `interval` ends and ends after it starts.
bool overlapsAnyInterval(const DateInterval& interval, const QList<DateInterval>& intervals);

// The segments that reviewed items cover completely, so nothing of them is left to review.
QSet<QUuid> fullyCoveredSegmentIDs(const QList<ReviewedWorkItem>& items,
                                   const QList<ActivitySegment>& segments);

// Items claiming the same time. Only neighbours in item order are compared: the set is empty
// exactly when no two items overlap, but need not hold every overlapping item.
QSet<QUuid> overlappingReviewedItemIDs(const QList<ReviewedWorkItem>& items);

// Reviewed item order: earlier start, then earlier end, then the smaller identifier text.
bool reviewedItemPrecedes(const ReviewedWorkItem& a, const ReviewedWorkItem& b);

} // namespace marrowby
