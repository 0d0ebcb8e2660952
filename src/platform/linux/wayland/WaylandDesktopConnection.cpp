#include "platform/linux/wayland/WaylandDesktopConnection.h"

#include "domain/Loggers.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QHash>
#include <QMetaObject>
#include <QSocketNotifier>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace marrowby {

namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// What the connection's thread learns and the readers read, under one mutex.
struct WaylandDesktopConnection::State {
    mutable std::mutex mutex;
    std::condition_variable answered;
    bool settled = false; // the first answer came, or there is no compositor
    bool connected = false;
    Globals globals;
    std::optional<double> idleSince; // monotonic seconds of the last input before idleness
};

namespace {

// One toplevel window as the compositor describes it: changes arrive piecewise and take
// effect together at "done".
struct ToplevelEntry {
    QString appId;
    QString title;
    bool activated = false;
    QString pendingAppId;
    QString pendingTitle;
    bool pendingActivated = false;
    // When it last became activated, to pick the newest if several claim to be.
    quint64 activationOrder = 0;
};

// Lives on the connection's thread and owns every Wayland object.
class WaylandWorker final : public QObject {
public:
    WaylandWorker(std::shared_ptr<WaylandDesktopConnection::State> state,
                  std::shared_ptr<ActiveWindowTracker> tracker, QString socketName,
                  double idleTimeout)
        : m_state(std::move(state)), m_tracker(std::move(tracker)),
          m_socketName(std::move(socketName)), m_idleTimeout(idleTimeout) {}

    ~WaylandWorker() override {
        for (auto it = m_toplevels.begin(); it != m_toplevels.end(); ++it)
            zwlr_foreign_toplevel_handle_v1_destroy(it.key());
        if (m_manager)
            zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
        if (m_idleNotification)
            ext_idle_notification_v1_destroy(m_idleNotification);
        if (m_idleNotifier)
            ext_idle_notifier_v1_destroy(m_idleNotifier);
        if (m_kdeIdleTimeout)
            org_kde_kwin_idle_timeout_release(m_kdeIdleTimeout);
        if (m_kdeIdle)
            org_kde_kwin_idle_destroy(m_kdeIdle);
        if (m_seat)
            wl_seat_destroy(m_seat);
        if (m_registry)
            wl_registry_destroy(m_registry);
        if (m_display)
            wl_display_disconnect(m_display);
    }

    void start() {
        const QByteArray name = m_socketName.toLocal8Bit();
        m_display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
        if (!m_display) {
            qCInfo(captureLog(), "No Wayland compositor answers; its window list is not read");
            if (m_tracker)
                m_tracker->end();
            settle(false);
            return;
        }
        m_registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(m_registry, &kRegistryListener, this);
        // The globals, then the first description of every toplevel.
        if (wl_display_roundtrip(m_display) < 0 || !bindIdle() ||
            wl_display_roundtrip(m_display) < 0) {
            end();
            settle(false);
            return;
        }
        {
            std::lock_guard lock(m_state->mutex);
            m_state->globals.toplevelManager = m_manager != nullptr;
            m_state->globals.idleNotifier = m_idleNotification || m_kdeIdleTimeout;
        }
        settle(true);
        if (m_tracker)
            m_tracker->setLive(m_manager != nullptr);
        updateActive();
        m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
        wl_display_flush(m_display);
    }

private:
    void settle(bool connected) {
        m_settled = true;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->settled = true;
            m_state->connected = connected;
        }
        m_state->answered.notify_all();
    }

    void readEvents() {
        if (wl_display_dispatch(m_display) < 0) {
            qCInfo(captureLog(), "The Wayland compositor went away; its window list ends");
            end();
            return;
        }
        wl_display_flush(m_display);
    }

    // The compositor is gone: readers see nothing from now on and streams end.
    void end() {
        if (m_notifier)
            m_notifier->setEnabled(false);
        {
            std::lock_guard lock(m_state->mutex);
            m_state->connected = false;
            m_state->idleSince.reset();
        }
        if (m_tracker)
            m_tracker->end();
    }

    bool bindIdle() {
        if (!m_seat)
            return true;
        const auto timeout = std::uint32_t(std::max(1.0, m_idleTimeout * 1000.0));
        if (m_idleNotifier) {
            m_idleNotification =
                ext_idle_notifier_v1_get_idle_notification(m_idleNotifier, timeout, m_seat);
            ext_idle_notification_v1_add_listener(m_idleNotification, &kIdleListener, this);
        } else if (m_kdeIdle) {
            m_kdeIdleTimeout = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, timeout);
            org_kde_kwin_idle_timeout_add_listener(m_kdeIdleTimeout, &kKdeIdleListener, this);
        }
        return true;
    }

    void setIdle(bool idle) {
        std::lock_guard lock(m_state->mutex);
        if (idle)
            m_state->idleSince = monotonicSeconds() - m_idleTimeout;
        else
            m_state->idleSince.reset();
    }

    std::int32_t standInFor(const QString& appId) {
        auto it = m_standIns.constFind(appId);
        if (it == m_standIns.cend())
            it = m_standIns.insert(appId, -std::int32_t(m_standIns.size() + 1));
        return *it;
    }

    // Which toplevel is activated after a change; the newest to become activated wins if
    // several claim to be.
    void updateActive() {
        if (!m_tracker || !m_settled)
            return;
        zwlr_foreign_toplevel_handle_v1* newest = nullptr;
        quint64 newestOrder = 0;
        for (auto it = m_toplevels.cbegin(); it != m_toplevels.cend(); ++it) {
            if (it->activated && (!newest || it->activationOrder > newestOrder)) {
                newest = it.key();
                newestOrder = it->activationOrder;
            }
        }
        if (!newest) {
            m_tracker->publish(std::nullopt);
            return;
        }
        const ToplevelEntry& entry = m_toplevels[newest];
        ActiveWindow window;
        window.hints.waylandAppId = entry.appId;
        window.title = entry.title;
        window.processIdentifier = standInFor(entry.appId);
        m_tracker->publish(window);
    }

    // Registry.
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<WaylandWorker*>(data);
        if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 &&
            !self->m_manager) {
            self->m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                                 std::min<std::uint32_t>(version, 3)));
            zwlr_foreign_toplevel_manager_v1_add_listener(self->m_manager, &kManagerListener, self);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat) {
            self->m_seat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 &&
                   !self->m_idleNotifier) {
            self->m_idleNotifier = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 &&
                   !self->m_kdeIdle) {
            self->m_kdeIdle = static_cast<org_kde_kwin_idle*>(
                wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
        }
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}

    // Toplevel manager.
    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<WaylandWorker*>(data);
        self->m_toplevels.insert(handle, ToplevelEntry{});
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, self);
    }
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
        auto* self = static_cast<WaylandWorker*>(data);
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        self->m_manager = nullptr;
    }

    // Toplevel handles.
    static void title(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* text) {
        static_cast<WaylandWorker*>(data)->m_toplevels[handle].pendingTitle =
            QString::fromUtf8(text);
    }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* text) {
        static_cast<WaylandWorker*>(data)->m_toplevels[handle].pendingAppId =
            QString::fromUtf8(text);
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
        bool activated = false;
        const auto* values = static_cast<const std::uint32_t*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
            activated |= values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        static_cast<WaylandWorker*>(data)->m_toplevels[handle].pendingActivated = activated;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<WaylandWorker*>(data);
        ToplevelEntry& entry = self->m_toplevels[handle];
        if (entry.pendingActivated && !entry.activated)
            entry.activationOrder = ++self->m_activationCount;
        entry.appId = entry.pendingAppId;
        entry.title = entry.pendingTitle;
        entry.activated = entry.pendingActivated;
        self->updateActive();
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<WaylandWorker*>(data);
        self->m_toplevels.remove(handle);
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        self->updateActive();
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    // Idle.
    static void idled(void* data, ext_idle_notification_v1*) {
        static_cast<WaylandWorker*>(data)->setIdle(true);
    }
    static void resumed(void* data, ext_idle_notification_v1*) {
        static_cast<WaylandWorker*>(data)->setIdle(false);
    }
    static void kdeIdle(void* data, org_kde_kwin_idle_timeout*) {
        static_cast<WaylandWorker*>(data)->setIdle(true);
    }
    static void kdeResumed(void* data, org_kde_kwin_idle_timeout*) {
        static_cast<WaylandWorker*>(data)->setIdle(false);
    }

    static constexpr wl_registry_listener kRegistryListener{global, globalRemove};
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener{toplevel, finished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandleListener{
        title, appId, outputEnter, outputLeave, state, done, closed, parent};
    static constexpr ext_idle_notification_v1_listener kIdleListener{idled, resumed};
    static constexpr org_kde_kwin_idle_timeout_listener kKdeIdleListener{kdeIdle, kdeResumed};

    const std::shared_ptr<WaylandDesktopConnection::State> m_state;
    const std::shared_ptr<ActiveWindowTracker> m_tracker;
    const QString m_socketName;
    const double m_idleTimeout;
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    ext_idle_notifier_v1* m_idleNotifier = nullptr;
    ext_idle_notification_v1* m_idleNotification = nullptr;
    org_kde_kwin_idle* m_kdeIdle = nullptr;
    org_kde_kwin_idle_timeout* m_kdeIdleTimeout = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QHash<zwlr_foreign_toplevel_handle_v1*, ToplevelEntry> m_toplevels;
    QHash<QString, std::int32_t> m_standIns;
    quint64 m_activationCount = 0;
    // Until the first answer is complete, toplevels are still being described.
    bool m_settled = false;
};

} // namespace

WaylandDesktopConnection::WaylandDesktopConnection(std::shared_ptr<ActiveWindowTracker> tracker,
                                                   QString socketName, double idleTimeout)
    : m_state(std::make_shared<State>()) {
    m_thread.setObjectName(QStringLiteral("dev.tamberwick.marrowby.wayland"));
    auto* worker =
        new WaylandWorker(m_state, std::move(tracker), std::move(socketName), idleTimeout);
    worker->moveToThread(&m_thread);
    // The worker, and every Wayland object with it, dies on its own thread as that ends.
    QObject::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        worker, [worker] { worker->start(); }, Qt::QueuedConnection);
}

WaylandDesktopConnection::~WaylandDesktopConnection() {
    m_thread.quit();
    m_thread.wait();
}

std::optional<WaylandDesktopConnection::Globals>
WaylandDesktopConnection::globals(QDeadlineTimer deadline) const {
    std::unique_lock lock(m_state->mutex);
    m_state->answered.wait_for(
        lock, std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())),
        [this] { return m_state->settled; });
    if (!m_state->settled || !m_state->connected)
        return std::nullopt;
    return m_state->globals;
}

bool WaylandDesktopConnection::isConnected() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->connected;
}

double WaylandDesktopConnection::secondsSinceLastInput() const {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->idleSince)
        return 0.0;
    return std::max(0.0, monotonicSeconds() - *m_state->idleSince);
}

} // namespace marrowby
