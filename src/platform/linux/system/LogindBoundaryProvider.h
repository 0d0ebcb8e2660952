#pragma once

#include "capture/SystemBoundaryProviding.h"
#include "domain/LocalDay.h"

#include <QDBusConnection>
#include <memory>

namespace marrowby {

// Sleep, wake and session boundaries from systemd-logind over the system bus: the manager's
// PrepareForSleep signal (true: going to sleep; false: woken up) and the Active property of
// this process's session. While a stream is open it holds a "delay" sleep inhibitor, so the
// sleep boundary is queued before the computer actually suspends; the inhibitor is released as
// soon as the boundary is queued and taken again after waking.
//
// Without a system bus or logind the stream stays silent and one message is logged.
class LogindBoundaryProvider final : public SystemBoundaryProviding {
public:
    explicit LogindBoundaryProvider(std::shared_ptr<const TimeSource> timeSource);
    // Uses `bus` in place of the system bus.
    LogindBoundaryProvider(std::shared_ptr<const TimeSource> timeSource, QDBusConnection bus);

    // The stream's watcher lives on the calling thread, which must run an event loop.
    AsyncStream<SystemBoundary> boundaries() override;

private:
    std::shared_ptr<const TimeSource> m_timeSource;
    QDBusConnection m_bus;
};

} // namespace marrowby
