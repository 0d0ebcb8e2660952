#include "platform/linux/X11FrontmostProvider.h"

#include "domain/Loggers.h"

#include <QPointer>
#include <QSocketNotifier>
#include <atomic>
#include <cstdlib>

namespace marrowby {

namespace {

constexpr qint64 kServerTimeoutMilliseconds = 2000;

void logUnavailableOnce() {
    static std::atomic_bool logged = false;
    if (!logged.exchange(true))
        qCInfo(captureLog(),
               "No X11 display with an active-window manager; application activations are not "
               "observed");
}

// What makes two snapshots the same frontmost application.
struct ApplicationKey {
    ApplicationIdentity identity;
    std::int32_t processIdentifier = 0;
    bool operator==(const ApplicationKey&) const = default;
};

// Follows _NET_ACTIVE_WINDOW on the root window over its own connection and yields a snapshot
// whenever the frontmost application changes. Lives on the thread that asked for the stream.
class ActivationWatcher final : public QObject {
public:
    ActivationWatcher(std::unique_ptr<X11Connection> connection,
                      std::shared_ptr<const DesktopEntryResolver> resolver,
                      std::shared_ptr<const TimeSource> timeSource,
                      AsyncStreamContinuation<FrontmostApplicationSnapshot> continuation)
        : m_connection(std::move(connection)), m_resolver(std::move(resolver)),
          m_timeSource(std::move(timeSource)), m_continuation(std::move(continuation)) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection->raw(), m_connection->root(), XCB_CW_EVENT_MASK,
                                     &mask);
        xcb_flush(m_connection->raw());
        // Activations are reported from now on: the application in front now is the baseline.
        m_last = currentKey();
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection->raw()),
                                         QSocketNotifier::Read, this);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this,
                         [this] { processEvents(); });
        // Events may already be queued inside xcb from the replies read above.
        processEvents();
    }

private:
    std::optional<ApplicationKey>
    currentKey(std::optional<FrontmostApplicationSnapshot>* out = {}) {
        const auto application = X11FrontmostProvider::activeApplication(
            *m_connection, *m_resolver, QDeadlineTimer(kServerTimeoutMilliseconds));
        if (!application)
            return std::nullopt;
        auto snapshot = frontmostSnapshot(*application, m_timeSource->now());
        if (!snapshot) // background-only: the previous application stays the reference
            return m_last;
        if (out)
            *out = snapshot;
        return ApplicationKey{snapshot->identity, snapshot->processIdentifier};
    }

    void processEvents() {
        while (true) {
            bool activeWindowChanged = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->raw())) {
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (notify->window == m_connection->root() &&
                        notify->atom == m_connection->atom(X11Connection::Atom::netActiveWindow))
                        activeWindowChanged = true;
                }
                std::free(event);
            }
            if (m_connection->hasError()) {
                // The display went away: the activations end with it.
                m_notifier->setEnabled(false);
                m_continuation.finish();
                return;
            }
            if (!activeWindowChanged)
                return;
            std::optional<FrontmostApplicationSnapshot> snapshot;
            const auto key = currentKey(&snapshot);
            if (key != m_last && snapshot)
                m_continuation.yield(*snapshot);
            m_last = key;
            // Reading the window may have queued further events; go round again.
        }
    }

    std::unique_ptr<X11Connection> m_connection;
    std::shared_ptr<const DesktopEntryResolver> m_resolver;
    std::shared_ptr<const TimeSource> m_timeSource;
    AsyncStreamContinuation<FrontmostApplicationSnapshot> m_continuation;
    QSocketNotifier* m_notifier = nullptr;
    std::optional<ApplicationKey> m_last;
};

} // namespace

X11FrontmostProvider::X11FrontmostProvider(std::shared_ptr<const DesktopEntryResolver> resolver,
                                           std::shared_ptr<const TimeSource> timeSource,
                                           QString displayName)
    : m_resolver(std::move(resolver)), m_timeSource(std::move(timeSource)),
      m_displayName(std::move(displayName)) {}

X11FrontmostProvider::~X11FrontmostProvider() = default;

std::optional<RunningApplication> X11FrontmostProvider::activeApplication(
    X11Connection& connection, const DesktopEntryResolver& resolver, QDeadlineTimer deadline) {
    const auto active = connection.activeWindow(deadline);
    if (!active.ok() || active.value == XCB_WINDOW_NONE)
        return std::nullopt;
    const auto window = connection.windowApplication(active.value, deadline);
    if (!window.ok())
        return std::nullopt;
    const ResolvedApplication resolved = resolver.resolve(window.value.hints);
    return RunningApplication{resolved.bundleIdentifier, resolved.displayName,
                              std::int32_t(window.value.processIdentifier.value_or(0)),
                              window.value.isBackgroundOnly};
}

std::optional<FrontmostApplicationSnapshot> X11FrontmostProvider::currentSnapshot() {
    std::lock_guard lock(m_mutex);
    const QDeadlineTimer deadline(kServerTimeoutMilliseconds);
    if (m_connection && m_connection->hasError())
        m_connection.reset();
    if (!m_connection)
        m_connection = X11Connection::open(m_displayName, deadline);
    if (!m_connection) {
        logUnavailableOnce();
        return std::nullopt;
    }
    const auto application = activeApplication(*m_connection, *m_resolver, deadline);
    if (!application)
        return std::nullopt;
    return frontmostSnapshot(*application, m_timeSource->now());
}

AsyncStream<FrontmostApplicationSnapshot> X11FrontmostProvider::activations() {
    auto [stream, continuation] = AsyncStream<FrontmostApplicationSnapshot>::make();
    auto connection =
        X11Connection::open(m_displayName, QDeadlineTimer(kServerTimeoutMilliseconds));
    if (!connection) {
        logUnavailableOnce();
        return std::move(stream);
    }
    QPointer<ActivationWatcher> watcher =
        new ActivationWatcher(std::move(connection), m_resolver, m_timeSource, continuation);
    continuation.setOnTermination([watcher] {
        if (watcher)
            watcher->deleteLater();
    });
    return std::move(stream);
}

} // namespace marrowby
