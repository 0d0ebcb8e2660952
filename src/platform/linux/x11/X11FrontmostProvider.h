#pragma once

#include "capture/FrontmostApplicationProviding.h"
#include "capture/RunningApplication.h"
#include "domain/LocalDay.h"
#include "platform/linux/system/DesktopEntryResolver.h"
#include "platform/linux/x11/X11ActiveWindowRecord.h"
#include "platform/linux/x11/X11Connection.h"

#include <memory>
#include <mutex>

namespace marrowby {

// The frontmost application of the X11 desktop: the application of the window the window
// manager names in _NET_ACTIVE_WINDOW, identified through the desktop entry resolver.
// Activations are reported when the frontmost application changes (another process or another
// identity), not when the user moves between windows of one application.
//
// Without a display or a window manager that publishes the active window there is no snapshot
// and the activation stream stays silent; nothing fails.
//
// With a record, each activation's reading of the active window (its title included) is kept
// there for the title reader, and, while activations are followed, the application of the
// active window: `currentSnapshot` then answers from it without asking the server.
class X11FrontmostProvider final : public FrontmostApplicationProviding {
public:
    X11FrontmostProvider(std::shared_ptr<const DesktopEntryResolver> resolver,
                         std::shared_ptr<const TimeSource> timeSource, QString displayName = {},
                         std::shared_ptr<X11ActiveWindowRecord> record = {});
    ~X11FrontmostProvider() override;

    std::optional<FrontmostApplicationSnapshot> currentSnapshot() override;
    // The record and the server connection are each behind a lock.
    bool answersOnAnyThread() const override { return true; }
    // The stream's watcher lives on the calling thread, which must run an event loop.
    AsyncStream<FrontmostApplicationSnapshot> activations() override;

    // The application of the active window; nothing when there is no active window or the
    // server does not answer in time.
    static std::optional<RunningApplication> activeApplication(X11Connection& connection,
                                                               const DesktopEntryResolver& resolver,
                                                               QDeadlineTimer deadline);

private:
    const std::shared_ptr<const DesktopEntryResolver> m_resolver;
    const std::shared_ptr<const TimeSource> m_timeSource;
    const QString m_displayName;
    const std::shared_ptr<X11ActiveWindowRecord> m_record;
    std::mutex m_mutex;
    std::unique_ptr<X11Connection> m_connection;
};

} // namespace marrowby
