#include "platform/linux/x11/X11WindowTitleReader.h"

#include "capture/RunningApplication.h"

#include <algorithm>

namespace marrowby {

X11WindowTitleReader::X11WindowTitleReader(std::shared_ptr<const DesktopEntryResolver> resolver,
                                           QString displayName,
                                           std::shared_ptr<X11ActiveWindowRecord> record)
    : m_resolver(std::move(resolver)), m_displayName(std::move(displayName)),
      m_record(std::move(record)),
      m_thread(QStringLiteral("dev.tamberwick.marrowby.accessibility")) {}

X11WindowTitleReader::~X11WindowTitleReader() = default;

QCoro::Task<FocusedWindowReading>
X11WindowTitleReader::focusedWindow(FrontmostApplicationSnapshot application,
                                    float messagingTimeout) {
    if (m_record) {
        if (const auto read = m_record->take(application))
            co_return readingOf(*read, application);
    }
    // Made in its own statement: GCC 12 destroys a lambda created inside co_await twice.
    auto task = m_thread.run(
        [this, application, messagingTimeout] { return readNow(application, messagingTimeout); });
    co_return co_await task;
}

FocusedWindowReading X11WindowTitleReader::readNow(const FrontmostApplicationSnapshot& application,
                                                   float messagingTimeout) {
    const QDeadlineTimer deadline(qint64(std::max(0.0f, messagingTimeout) * 1000.0f));
    using Status = X11Connection::Status;

    if (m_connection && m_connection->hasError())
        m_connection.reset();
    if (!m_connection) {
        m_connection = X11Connection::open(m_displayName, deadline);
        if (!m_connection) {
            // A server that is there but did not answer in time is busy, not missing.
            return deadline.hasExpired() ? FocusedWindowReading::cannotComplete()
                                         : FocusedWindowReading::apiDisabled();
        }
    }

    // Without an X11 window manager that publishes the active window there is no access. Asked
    // together with the active window itself: one round trip to the server.
    const auto active = m_connection->activeWindowState(deadline);
    if (active.status == Status::timedOut)
        return FocusedWindowReading::cannotComplete();
    if (!active.ok())
        return FocusedWindowReading::unavailable();
    X11ActiveWindowReading read{active.value, {}};
    // Who owns the window and its title, read in a second and last round trip.
    if (active.value.isPublished && active.value.window != XCB_WINDOW_NONE) {
        read.facts = m_connection->windowFacts(active.value.window, deadline);
        if (read.facts.application.status == Status::timedOut)
            return FocusedWindowReading::cannotComplete();
    }
    return readingOf(read, application);
}

FocusedWindowReading
X11WindowTitleReader::readingOf(const X11ActiveWindowReading& read,
                                const FrontmostApplicationSnapshot& application) const {
    if (!read.active.isPublished)
        return FocusedWindowReading::apiDisabled();
    if (read.active.window == XCB_WINDOW_NONE)
        return FocusedWindowReading::unavailable();
    const auto& window = read.facts.application;
    if (application.processIdentifier != 0) {
        // The active window of another process (or of an unknown one) is not this process's
        // focused window.
        if (!window.ok() || !window.value.processIdentifier ||
            std::int64_t(*window.value.processIdentifier) != application.processIdentifier)
            return FocusedWindowReading::unavailable();
    } else {
        // An application without a process id: the active window must have none either and
        // still be that application.
        if (!window.ok() || window.value.processIdentifier)
            return FocusedWindowReading::unavailable();
        const ResolvedApplication resolved = m_resolver->resolve(window.value.hints);
        if (!isStillApplicationWithoutProcess(RunningApplication{resolved.bundleIdentifier,
                                                                 resolved.displayName, 0,
                                                                 window.value.isBackgroundOnly},
                                              application))
            return FocusedWindowReading::unavailable();
    }

    // A failed title read counts as an absent title.
    const auto& title = read.facts.title;
    return FocusedWindowReading::window(title.ok() ? title.value : std::nullopt, std::nullopt);
}

} // namespace marrowby
