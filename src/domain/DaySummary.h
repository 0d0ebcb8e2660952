#pragma once

#include "domain/LocalDay.h"

namespace marrowby {

// Whether any segment starts on the day.
enum class DayReviewState { noActivity, needsReview };

inline size_t qHash(DayReviewState state, size_t seed = 0) {
    return qHash(int(state), seed);
}

// The recorded side of a day: work, idle and gap time and how many work segments it holds.
struct DaySummary {
    LocalDay day;
    double workDuration = 0.0;
    double idleDuration = 0.0;
    double gapDuration = 0.0;
    int workSegmentCount = 0;
    int reducedContextSegmentCount = 0;
    DayReviewState state = DayReviewState::noActivity;

    bool operator==(const DaySummary&) const = default;
};

inline size_t qHash(const DaySummary& summary, size_t seed = 0) {
    return qHashMulti(seed, summary.day, summary.workDuration, summary.idleDuration,
                      summary.gapDuration, summary.workSegmentCount,
                      summary.reducedContextSegmentCount, summary.state);
}

} // namespace marrowby
