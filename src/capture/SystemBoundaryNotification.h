#pragma once

#include "capture/SystemBoundary.h"

#include <QList>

namespace marrowby {

// The desktop's sleep, wake and session notifications that become boundaries.
enum class SystemBoundaryNotification {
    willSleep,
    didWake,
    sessionDidResignActive,
    sessionDidBecomeActive,
};

// Every notification, in the order their boundaries are listed.
const QList<SystemBoundaryNotification>& boundaryNotifications();

// The boundary a notification becomes, stamped with the moment it was received.
SystemBoundary boundaryFor(SystemBoundaryNotification notification, Instant at);

} // namespace marrowby
