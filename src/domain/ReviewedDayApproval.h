#pragma once

#include "domain/DayRevision.h"
#include "domain/LocalDay.h"

namespace marrowby {

// The mark that a day is ready to bill, with the day's revision at that moment. It holds only
// while that revision equals the freshly computed one; a later edit of the day's work makes
// the day not ready without deleting the approval.
struct ReviewedDayApproval {
    LocalDay day;
    ReviewedDayRevision revision;
    Instant approvedAt;

    bool operator==(const ReviewedDayApproval&) const = default;
};

inline size_t qHash(const ReviewedDayApproval& approval, size_t seed = 0) {
    return qHashMulti(seed, approval.day, approval.revision, approval.approvedAt);
}

} // namespace marrowby
