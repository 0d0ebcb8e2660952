/*
 * Builds a day's review summary in one constructor pass. Segments that start on the day fill the
 * day totals and set its state. The given work blocks are split into assigned, unassigned,
 * unresolved and conflicting time. Included reviewed items add to the assigned time, and brief
 * activity starting on the day is taken off the work time. Blocks and items are counted without
 * any check of their day.
 */
#include "domain/WorkReviewSummary.h"

#include <algorithm>

namespace marrowby {

WorkReviewSummary::WorkReviewSummary(const LocalDay& summarizedDay,
                                     const QList<ActivitySegment>& segments,
                                     const QList<WorkBlock>& blocks,
                                     const QList<ReviewedWorkItem>& items,
                                     const QList<BriefActivity>& briefActivities,
                                     const CalendarContext& calendar) {
    // The day's bounds are placed in its zone once; every segment is then held against them,
    // not placed on the calendar one by one (which the day's refresh did for every segment).
    const Instant first = calendar.startOfDay(summarizedDay.start);
    const Instant end = calendar.endOfDay(calendar.day(summarizedDay.start));
    // The range is half-open: a segment starting exactly at `end` belongs to the next day, and one
    // starting exactly at `first` belongs to this one.
    const auto onDay = [first, end](Instant instant) { return first <= instant && instant < end; };

    day.day = summarizedDay;
    bool anySegment = false;
    for (const ActivitySegment& segment : segments) {
        if (!onDay(segment.start))
            continue;
        anySegment = true;
        switch (segment.kind) {
        case ActivityKind::work:
            day.workDuration += segment.duration();
            ++day.workSegmentCount;
            if (segment.evidence == ContextEvidence::applicationOnly)
                ++day.reducedContextSegmentCount;
            break;
        case ActivityKind::idle:
            day.idleDuration += segment.duration();
            break;
        case ActivityKind::gap:
            day.gapDuration += segment.duration();
            break;
        }
    }
    // A day with only idle or gap segments still needs review; noActivity is set only when no
    // segment starts on the day at all.
    day.state = anySegment ? DayReviewState::needsReview : DayReviewState::noActivity;

    for (const WorkBlock& block : blocks) {
        const double duration = block.end - block.start;
        // Either the user's assignment or the rules' one counts. A block whose rules agreed on an
        // assignment but also reported conflicts is counted as assigned here and as unresolved
        // below.
        const bool effectivelyAssigned =
            block.review.assignment.has_value() || block.attribution.assignment.has_value();
        if (effectivelyAssigned)
            assignedDuration += duration;
        else
            unassignedDuration += duration;
        const bool conflicting = !block.attribution.conflictingRuleIDs.isEmpty();
        // Ignored and user-assigned blocks are settled. Otherwise a block stays open when the
        // rules gave no assignment or disagreed. Example: a rule assignment, one conflicting rule
        // ID and no review make the block unresolved and conflicting.
        const bool unresolved = !block.review.isIgnored && !block.review.assignment &&
                                (!block.attribution.assignment || conflicting);
        if (unresolved) {
            ++unresolvedBlockCount;
            unresolvedDuration += duration;
        }
        // Counted whether or not the user has already settled the block.
        if (conflicting)
            ++conflictBlockCount;
    }

    for (const ReviewedWorkItem& item : items) {
        if (item.disposition() != ReviewedItemDisposition::ignored)
            assignedDuration += item.duration();
    }

    double briefDuration = 0.0;
    for (const BriefActivity& activity : briefActivities) {
        if (onDay(activity.start))
            briefDuration += activity.end - activity.start;
    }
    // Example: 3600 s of work and 4000 s of brief activity give 0, not -400.
    observedDuration = std::max(0.0, day.workDuration - briefDuration);
    blockCount = int(blocks.size() + items.size());
}

} // namespace marrowby
