#pragma once

#include "capture/SystemResumeCause.h"
#include "domain/ActivitySegment.h"
#include "domain/Instant.h"

namespace marrowby {

// A moment when activity stops or may start again because the computer sleeps or wakes, or
// the user session becomes inactive or active again.
struct SystemBoundary {
    enum class Kind { activitySuspended, activityResumed };

    Kind kind = Kind::activitySuspended;
    GapReason reason = GapReason::systemSleep;               // only for `activitySuspended`
    SystemResumeCause cause = SystemResumeCause::systemWake; // only for `activityResumed`
    Instant at;

    static SystemBoundary activitySuspended(GapReason reason, Instant at) {
        return {Kind::activitySuspended, reason, SystemResumeCause::systemWake, at};
    }
    static SystemBoundary activityResumed(SystemResumeCause cause, Instant at) {
        return {Kind::activityResumed, GapReason::systemSleep, cause, at};
    }

    bool operator==(const SystemBoundary& other) const {
        if (kind != other.kind || at != other.at)
            return false;
        return kind == Kind::activitySuspended ? reason == other.reason : cause == other.cause;
    }
};

inline size_t qHash(const SystemBoundary& boundary, size_t seed = 0) {
    seed = qHashMulti(seed, int(boundary.kind), boundary.at);
    return boundary.kind == SystemBoundary::Kind::activitySuspended ? qHash(boundary.reason, seed)
                                                                    : qHash(boundary.cause, seed);
}

} // namespace marrowby
