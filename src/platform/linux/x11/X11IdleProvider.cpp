#include "platform/linux/x11/X11IdleProvider.h"

#include "domain/Loggers.h"

#include <xcb/dpms.h>
#include <xcb/screensaver.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace marrowby {

namespace {

// The calls are synchronous on the caller's thread: never wait long for the server.
constexpr qint64 kServerTimeoutMilliseconds = 500;

void logIdleUnavailableOnce() {
    static std::atomic_bool logged = false;
    if (!logged.exchange(true))
        qCInfo(captureLog(), "No X screensaver extension; idle time is not observed");
}

} // namespace

X11IdleProvider::X11IdleProvider(QString displayName) : m_displayName(std::move(displayName)) {}

X11IdleProvider::~X11IdleProvider() = default;

X11Connection* X11IdleProvider::connection() {
    if (m_connection && m_connection->hasError())
        m_connection.reset();
    if (!m_connection)
        m_connection =
            X11Connection::open(m_displayName, QDeadlineTimer(kServerTimeoutMilliseconds));
    return m_connection.get();
}

double X11IdleProvider::secondsSinceLastInput() {
    std::lock_guard lock(m_mutex);
    X11Connection* x = connection();
    if (!x) {
        logIdleUnavailableOnce();
        return 0.0;
    }
    // A request of a missing extension would close the connection: ask first (xcb remembers).
    const auto* extension = xcb_get_extension_data(x->raw(), &xcb_screensaver_id);
    if (!extension || !extension->present) {
        logIdleUnavailableOnce();
        return 0.0;
    }
    const auto cookie = xcb_screensaver_query_info(x->raw(), x->root());
    void* raw = nullptr;
    if (x->waitForReply(cookie.sequence, QDeadlineTimer(kServerTimeoutMilliseconds), &raw) !=
        X11Connection::Status::ok) {
        logIdleUnavailableOnce();
        return 0.0;
    }
    const auto* reply = static_cast<xcb_screensaver_query_info_reply_t*>(raw);
    const double seconds = double(reply->ms_since_user_input) / 1000.0;
    std::free(raw);
    return seconds;
}

double X11IdleProvider::awakeSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool X11IdleProvider::isDisplayAsleep() {
    std::lock_guard lock(m_mutex);
    X11Connection* x = connection();
    if (!x)
        return false;
    const auto* extension = xcb_get_extension_data(x->raw(), &xcb_dpms_id);
    if (!extension || !extension->present)
        return false;
    const auto cookie = xcb_dpms_info(x->raw());
    void* raw = nullptr;
    if (x->waitForReply(cookie.sequence, QDeadlineTimer(kServerTimeoutMilliseconds), &raw) !=
        X11Connection::Status::ok)
        return false;
    const auto* reply = static_cast<xcb_dpms_info_reply_t*>(raw);
    const bool asleep = reply->state && reply->power_level != XCB_DPMS_DPMS_MODE_ON;
    std::free(raw);
    return asleep;
}

} // namespace marrowby
