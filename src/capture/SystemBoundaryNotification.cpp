/*
 * Maps the desktop's sleep, wake and session notifications to system boundaries. Sleep and session
 * loss suspend activity with a gap reason; wake and session return resume it with a cause. The
 * list of notifications is built once on first use and shared by reference.
 */
#include "capture/SystemBoundaryNotification.h"

namespace marrowby {

const QList<SystemBoundaryNotification>& boundaryNotifications() {
    static const QList<SystemBoundaryNotification> notifications = {
        SystemBoundaryNotification::willSleep,
        SystemBoundaryNotification::didWake,
        SystemBoundaryNotification::sessionDidResignActive,
        SystemBoundaryNotification::sessionDidBecomeActive,
    };
    return notifications;
}

SystemBoundary boundaryFor(SystemBoundaryNotification notification, Instant at) {
    switch (notification) {
    case SystemBoundaryNotification::willSleep:
        return SystemBoundary::activitySuspended(GapReason::systemSleep, at);
    case SystemBoundaryNotification::didWake:
        return SystemBoundary::activityResumed(SystemResumeCause::systemWake, at);
    case SystemBoundaryNotification::sessionDidResignActive:
        return SystemBoundary::activitySuspended(GapReason::sessionInactive, at);
    case SystemBoundaryNotification::sessionDidBecomeActive:
        // Breaks to the return below. That return also serves any value outside the four named
        // enumerators.
        break;
    }
    return SystemBoundary::activityResumed(SystemResumeCause::sessionActive, at);
}

} // namespace marrowby
