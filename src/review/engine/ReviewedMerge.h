#pragma once

#include "domain/ActivitySegment.h"
#include "domain/LocalDay.h"
#include "domain/ReviewSubject.h"
#include "domain/ReviewedLayerMutation.h"
#include "domain/ReviewedWorkItem.h"

#include <QList>

namespace marrowby {

// Merging neighbouring rows of one day (derived blocks and reviewed items in any mix) into one
// stretch of reviewed work. The review screen also runs the plan without storing it, to decide
// whether the merge command is available and which refusal to show, so the order of the tests
// is part of the behaviour.
struct ReviewedMerge {
    // The item that replaces `rows` (given in any order). Throws the first refusal, in this
    // order: fewer than two rows; then, pair by pair in time order, rows on different days, a
    // hole holding idle time or a capture gap, any other hole or an overlap; then ignored work,
    // manual mixed with observed work, differing (or entirely absent) assignments, two
    // different descriptions; last the ReviewedItemProblem of the merged item's checks.
    // `segments` are the day's segments after interruption stitching; only their kind and
    // bounds are read.
    static ReviewedWorkItem plan(const QList<ReviewSubject>& rows,
                                 const QList<ActivitySegment>& segments,
                                 const CalendarContext& calendar);

    // The edit that stores a merge: the merged item upserted, every reviewed row deleted
    // (derived rows have no stored item).
    static ReviewedLayerMutation mutation(const QList<ReviewSubject>& rows,
                                          const ReviewedWorkItem& merged);

    // Row order: earlier start first; on equal starts, the smaller identifier text.
    static bool subjectPrecedes(const ReviewSubject& a, const ReviewSubject& b);

    // Whether the hole between two rows holds idle time or a capture gap: some segment that is
    // not work overlaps it. A hole of no length (rows touching or overlapping) holds nothing.
    static bool hasStructuralGap(Instant holeStart, Instant holeEnd,
                                 const QList<ActivitySegment>& segments);
};

} // namespace marrowby
