#pragma once

#include "domain/ActivitySegment.h"
#include "domain/BriefActivity.h"
#include "domain/DaySummary.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/WorkBlock.h"

#include <QList>

namespace marrowby {

// How much of a day was recorded and how much of it still needs a decision.
struct WorkReviewSummary {
    DaySummary day;
    double observedDuration = 0.0;   // work time minus brief activity, never below 0
    double assignedDuration = 0.0;   // blocks with a client and project, and included items
    double unassignedDuration = 0.0; // blocks without either
    double unresolvedDuration = 0.0; // blocks that still need a decision
    int blockCount = 0;              // blocks and reviewed items
    int unresolvedBlockCount = 0;
    int conflictBlockCount = 0;

    WorkReviewSummary() = default;
    // Segments and brief activity count on the day of their start; blocks and items are
    // counted as given.
    WorkReviewSummary(const LocalDay& day, const QList<ActivitySegment>& segments,
                      const QList<WorkBlock>& blocks, const QList<ReviewedWorkItem>& items,
                      const QList<BriefActivity>& briefActivities, const CalendarContext& calendar);

    bool operator==(const WorkReviewSummary&) const = default;
};

inline size_t qHash(const WorkReviewSummary& summary, size_t seed = 0) {
    return qHashMulti(seed, summary.day, summary.observedDuration, summary.assignedDuration,
                      summary.unassignedDuration, summary.unresolvedDuration, summary.blockCount,
                      summary.unresolvedBlockCount, summary.conflictBlockCount);
}

} // namespace marrowby
