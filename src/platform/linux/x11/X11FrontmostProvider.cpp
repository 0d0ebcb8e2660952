#include "platform/linux/x11/X11FrontmostProvider.h"

#include "domain/Loggers.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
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

// The application a window's properties name.
RunningApplication applicationOf(const X11Connection::WindowApplication& window,
                                 const DesktopEntryResolver& resolver) {
    const ResolvedApplication resolved = resolver.resolve(window.hints);
    return RunningApplication{resolved.bundleIdentifier, resolved.displayName,
                              std::int32_t(window.processIdentifier.value_or(0)),
                              window.isBackgroundOnly};
}

// What makes two snapshots the same frontmost application.
struct ApplicationKey {
    ApplicationIdentity identity;
    std::int32_t processIdentifier = 0;
    bool operator==(const ApplicationKey&) const = default;
};

// Follows _NET_ACTIVE_WINDOW on the root window and yields a snapshot whenever the frontmost
// application changes; reads go over its own connection. Lives on the thread that asked for the
// stream.
//
// When the application's own X connection (Qt's) talks to the same server and already receives
// the root window's property changes, the watcher learns of changes from that connection's
// events instead of selecting them a second time on its own: every root property change then
// wakes the process once, through Qt, rather than once through each connection.
class ActivationWatcher final : public QObject, public QAbstractNativeEventFilter {
public:
    ActivationWatcher(std::unique_ptr<X11Connection> connection,
                      std::shared_ptr<const DesktopEntryResolver> resolver,
                      std::shared_ptr<const TimeSource> timeSource,
                      std::shared_ptr<X11ActiveWindowRecord> record,
                      AsyncStreamContinuation<FrontmostApplicationSnapshot> continuation)
        : m_connection(std::move(connection)), m_resolver(std::move(resolver)),
          m_timeSource(std::move(timeSource)), m_record(std::move(record)),
          m_continuation(std::move(continuation)) {
        xcb_connection_t* application = applicationConnection();
        m_followsApplicationEvents =
            application && m_connection->otherSeesRootPropertyChanges(
                               application, QDeadlineTimer(kServerTimeoutMilliseconds));
        if (!m_followsApplicationEvents) {
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_connection->raw(), m_connection->root(),
                                         XCB_CW_EVENT_MASK, &mask);
            xcb_flush(m_connection->raw());
        }
        // Activations are reported from now on: the application in front now is the baseline.
        m_last = readFrontmost().key;
        if (m_followsApplicationEvents) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            return;
        }
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection->raw()),
                                         QSocketNotifier::Read, this);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this,
                         [this] { processEvents(); });
        // Events may already be queued inside xcb from the replies read above.
        processEvents();
    }

    // What it knew of the active window goes with it: nobody follows the changes any more.
    ~ActivationWatcher() override {
        if (m_record)
            m_record->noteActiveWindow(std::nullopt);
    }

    // The application's events (only installed when following them): a change of the active
    // window schedules one read, after the events that came with it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<xcb_generic_event_t*>(message);
        noteSupportChange(event);
        if (isActiveWindowChange(event) && !m_readPending) {
            m_readPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_readPending = false;
                    readActiveApplication();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    // Qt's connection, when this thread is the GUI thread of an application on X11.
    static xcb_connection_t* applicationConnection() {
        auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!application || QThread::currentThread() != application->thread())
            return nullptr;
        const auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }

    bool isRootPropertyChange(const xcb_generic_event_t* event, X11Connection::Atom atom) const {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        return notify->window == m_connection->root() && notify->atom == m_connection->atom(atom);
    }
    bool isActiveWindowChange(const xcb_generic_event_t* event) const {
        return isRootPropertyChange(event, X11Connection::Atom::netActiveWindow);
    }
    // A window manager that starts, ends or changes what it supports rewrites _NET_SUPPORTED.
    void noteSupportChange(const xcb_generic_event_t* event) {
        if (isRootPropertyChange(event, X11Connection::Atom::netSupported))
            m_published.reset();
    }

    // The active window, and whether the window manager publishes it as last read: that is
    // asked again only after _NET_SUPPORTED changed, so a switch costs the server one reply less.
    X11Connection::Result<X11Connection::ActiveWindowState>
    activeWindowState(QDeadlineTimer deadline) {
        if (m_published) {
            const auto window = m_connection->activeWindow(deadline);
            return {window.status, {*m_published, window.value}};
        }
        const auto state = m_connection->activeWindowState(deadline);
        if (state.ok())
            m_published = state.value.isPublished;
        return state;
    }

    // The active window's application, read with the window's title in the same two exchanges
    // with the server, so that the title read for an activation needs none of its own.
    struct Read {
        std::optional<ApplicationKey> key;
        std::optional<FrontmostApplicationSnapshot> snapshot;
        X11ActiveWindowReading reading;
    };
    Read readFrontmost() {
        Read read;
        const QDeadlineTimer deadline(kServerTimeoutMilliseconds);
        const auto active = activeWindowState(deadline);
        if (m_record)
            m_record->noteActiveWindow(active.ok() && active.value.window != XCB_WINDOW_NONE
                                           ? std::optional(active.value.window)
                                           : std::nullopt);
        if (!active.ok() || active.value.window == XCB_WINDOW_NONE) {
            m_lastWindow = XCB_WINDOW_NONE;
            return read;
        }
        // The window manager names the window the last read found again (openbox does so on
        // many switches, a moment after the first naming): the same application, read before.
        if (active.value.window == m_lastWindow) {
            read.key = m_last;
            return read;
        }
        m_lastWindow = XCB_WINDOW_NONE;
        read.reading = {active.value, m_connection->windowFacts(active.value.window, deadline)};
        const auto& window = read.reading.facts.application;
        if (!window.ok())
            return read;
        m_lastWindow = active.value.window;
        read.snapshot =
            frontmostSnapshot(applicationOf(window.value, *m_resolver), m_timeSource->now());
        if (m_record)
            m_record->noteFrontmost(read.snapshot);
        // Background-only: the previous application stays the reference.
        read.key = read.snapshot
                       ? ApplicationKey{read.snapshot->identity, read.snapshot->processIdentifier}
                       : m_last;
        return read;
    }

    // Reads the active window's application and yields it when it is another one. False when
    // the display went away, which ends the activations.
    bool readActiveApplication() {
        if (m_ended)
            return false;
        Read read = readFrontmost();
        if (m_connection->hasError()) {
            end();
            return false;
        }
        if (read.key != m_last && read.snapshot) {
            // Kept for the activation's title, before anyone hears of it.
            if (m_record)
                m_record->keep(*read.snapshot, std::move(read.reading));
            m_continuation.yield(*read.snapshot);
        }
        m_last = read.key;
        return true;
    }

    void end() {
        m_ended = true;
        if (m_record)
            m_record->noteActiveWindow(std::nullopt);
        if (m_notifier)
            m_notifier->setEnabled(false);
        if (m_followsApplicationEvents)
            QCoreApplication::instance()->removeNativeEventFilter(this);
        m_continuation.finish();
    }

    // This connection's own events, when it selects them itself.
    void processEvents() {
        while (true) {
            bool activeWindowChanged = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->raw())) {
                noteSupportChange(event);
                activeWindowChanged = activeWindowChanged || isActiveWindowChange(event);
                std::free(event);
            }
            if (m_connection->hasError()) {
                // The display went away: the activations end with it.
                end();
                return;
            }
            if (!activeWindowChanged || !readActiveApplication())
                return;
            // Reading the window may have queued further events; go round again.
        }
    }

    std::unique_ptr<X11Connection> m_connection;
    std::shared_ptr<const DesktopEntryResolver> m_resolver;
    std::shared_ptr<const TimeSource> m_timeSource;
    std::shared_ptr<X11ActiveWindowRecord> m_record;
    AsyncStreamContinuation<FrontmostApplicationSnapshot> m_continuation;
    bool m_followsApplicationEvents = false;
    bool m_readPending = false;
    bool m_ended = false;
    QSocketNotifier* m_notifier = nullptr;
    std::optional<ApplicationKey> m_last;
    // The window the last read found, until a read finds none or fails.
    xcb_window_t m_lastWindow = XCB_WINDOW_NONE;
    std::optional<bool> m_published;
};

} // namespace

X11FrontmostProvider::X11FrontmostProvider(std::shared_ptr<const DesktopEntryResolver> resolver,
                                           std::shared_ptr<const TimeSource> timeSource,
                                           QString displayName,
                                           std::shared_ptr<X11ActiveWindowRecord> record)
    : m_resolver(std::move(resolver)), m_timeSource(std::move(timeSource)),
      m_displayName(std::move(displayName)), m_record(std::move(record)) {}

X11FrontmostProvider::~X11FrontmostProvider() = default;

std::optional<RunningApplication> X11FrontmostProvider::activeApplication(
    X11Connection& connection, const DesktopEntryResolver& resolver, QDeadlineTimer deadline) {
    const auto active = connection.activeWindow(deadline);
    if (!active.ok() || active.value == XCB_WINDOW_NONE)
        return std::nullopt;
    const auto window = connection.windowApplication(active.value, deadline);
    if (!window.ok())
        return std::nullopt;
    return applicationOf(window.value, resolver);
}

std::optional<FrontmostApplicationSnapshot> X11FrontmostProvider::currentSnapshot() {
    // While the watcher follows every change of the active window, what it read last is what
    // the server would say now: the browser poll asks every 3 s, and the server is not asked.
    if (m_record) {
        if (std::optional<FrontmostApplicationSnapshot> known = m_record->frontmost()) {
            known->observedAt = m_timeSource->now();
            return known;
        }
    }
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
    QPointer<ActivationWatcher> watcher = new ActivationWatcher(
        std::move(connection), m_resolver, m_timeSource, m_record, continuation);
    continuation.setOnTermination([watcher] {
        if (watcher)
            watcher->deleteLater();
    });
    return std::move(stream);
}

} // namespace marrowby
