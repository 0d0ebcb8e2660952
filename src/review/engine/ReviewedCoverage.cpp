/*
 * Computes the time that reviewed items' source slices cover, and what remains of an interval
 * outside that time. reviewedCoverage sorts slice intervals with intervalPrecedes and folds them
 * with mergeCoveredIntervals. uncoveredPieces and coverageNear rely on that sorted, merged shape:
 * the first for its single cursor walk, the second for its binary search. fullyCoveredSegmentIDs
 * applies this per segment. overlappingReviewedItemIDs uses item bounds rather than slices.
 */
#include "review/engine/ReviewedCoverage.h"

#include "domain/TextFormats.h"
#include "domain/TimedOrder.h"

#include <algorithm>

namespace marrowby {

bool intervalPrecedes(const DateInterval& a, const DateInterval& b) {
    if (a.start == b.start)
        return a.end < b.end;
    return a.start < b.start;
}

QList<DateInterval> mergeCoveredIntervals(const QList<DateInterval>& sortedIntervals) {
    QList<DateInterval> merged;
    for (const DateInterval& interval : sortedIntervals) {
        // Using <= makes touching intervals join, so [9:00,10:00] and [10:00,11:00] become
        // [9:00,11:00]. The max keeps a nested, shorter interval from pulling the end back.
        if (!merged.isEmpty() && interval.start <= merged.last().end)
            merged.last().end = std::max(merged.last().end, interval.end);
        else
            merged.append(interval);
    }
    return merged;
}

QList<DateInterval> reviewedCoverage(const QList<ReviewedWorkItem>& items) {
    QList<DateInterval> intervals;
    for (const ReviewedWorkItem& item : items) {
        for (const ReviewedSourceSlice& slice : item.slices()) {
            // A slice ending before it starts covers no time; keeping it would let it stretch
            // the merged interval before it backwards.
            if (slice.end >= slice.start)
                intervals.append(DateInterval{slice.start, slice.end});
        }
    }
    // The merge compares each interval only with the last merged one, so the list must be sorted
    // first.
    std::sort(intervals.begin(), intervals.end(), intervalPrecedes);
    return mergeCoveredIntervals(intervals);
}

QList<DateInterval> uncoveredPieces(const DateInterval& interval,
                                    std::span<const DateInterval> coverage) {
    QList<DateInterval> pieces;
    // cursor marks how far the interval has been accounted for; each gap between cursor and an
    // overlap's start is uncovered. For example, [8,12) against coverage [9,10),[11,13): [8,9) is
    // added and cursor moves to 10; then [10,11) is added and cursor moves to 12, leaving no tail.
    Instant cursor = interval.start;
    for (const DateInterval& covered : coverage) {
        if (!(covered.start < interval.end && covered.end > interval.start))
            continue;
        const Instant overlapStart = std::max(covered.start, interval.start);
        const Instant overlapEnd = std::min(covered.end, interval.end);
        // A zero-length coverage entry inside the interval passes the test above but overlaps
        // nothing, so it is skipped here.
        if (!(overlapEnd > overlapStart))
            continue;
        if (overlapStart > cursor)
            pieces.append(DateInterval{cursor, overlapStart});
        cursor = std::max(cursor, overlapEnd);
    }
    if (cursor < interval.end)
        pieces.append(DateInterval{cursor, interval.end});
    return pieces;
}

std::span<const DateInterval> coverageNear(const QList<DateInterval>& coverage,
                                           const DateInterval& interval) {
    // In a merged coverage both the starts and the ends increase, so the intervals that can
    // overlap form one stretch: from the first ending after the interval's start to the last
    // starting before its end.
    const auto first =
        std::partition_point(coverage.cbegin(), coverage.cend(),
                             [&](const DateInterval& c) { return !(c.end > interval.start); });
    // The search starts at first, because starts increase as well. The span is empty when the
    // interval falls wholly inside a gap of the coverage.
    const auto last = std::partition_point(
        first, coverage.cend(), [&](const DateInterval& c) { return c.start < interval.end; });
    return std::span<const DateInterval>(first, last);
}

bool overlapsAnyInterval(const DateInterval& interval, const QList<DateInterval>& intervals) {
    return std::any_of(intervals.cbegin(), intervals.cend(), [&](const DateInterval& c) {
        return c.start < interval.end && c.end > interval.start;
    });
}

QSet<QUuid> fullyCoveredSegmentIDs(const QList<ReviewedWorkItem>& items,
                                   const QList<ActivitySegment>& segments) {
    const QList<DateInterval> coverage = reviewedCoverage(items);
    QSet<QUuid> covered;
    for (const ActivitySegment& segment : segments) {
        const DateInterval interval{segment.start, segment.end};
        // The overlap test stops a zero-length segment from counting as covered merely because it
        // leaves no pieces. Such a segment counts only when its instant lies strictly inside some
        // coverage interval.
        if (overlapsAnyInterval(interval, coverage) &&
            uncoveredPieces(interval, coverage).isEmpty())
            covered.insert(segment.id);
    }
    return covered;
}

bool reviewedItemPrecedes(const ReviewedWorkItem& a, const ReviewedWorkItem& b) {
    return timedAccessorsLess(a, b);
}

QSet<QUuid> overlappingReviewedItemIDs(const QList<ReviewedWorkItem>& items) {
    QList<const ReviewedWorkItem*> sorted;
    sorted.reserve(items.size());
    for (const ReviewedWorkItem& item : items)
        sorted.append(&item);
    std::sort(sorted.begin(), sorted.end(),
              [](const ReviewedWorkItem* a, const ReviewedWorkItem* b) {
                  return reviewedItemPrecedes(*a, *b);
              });
    QSet<QUuid> overlapping;
    // Only neighbours are compared. For example, with [9:00,12:00), [10:00,11:00) and
    // [11:30,12:00), the first two are flagged, but the third is not, though it lies inside the
    // first.
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        if (sorted[i]->start() < sorted[i - 1]->end()) {
            overlapping.insert(sorted[i - 1]->id());
            overlapping.insert(sorted[i]->id());
        }
    }
    return overlapping;
}

} // namespace marrowby
