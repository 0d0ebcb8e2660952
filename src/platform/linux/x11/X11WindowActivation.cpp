#include "platform/linux/x11/X11WindowActivation.h"

#include "platform/linux/x11/X11Connection.h"

#include <QList>
#include <cstring>

namespace marrowby {

namespace {

// How long a second launch waits for the X server's list of windows and their owners before it
// gives up bringing the running copy forward.
constexpr qint64 kWindowListDeadlineMilliseconds = 2000;

} // namespace

bool activateWindowsOfProcess(std::int32_t processIdentifier, const QString& displayName) {
    if (processIdentifier <= 0)
        return false;
    auto connection = X11Connection::open(displayName);
    if (!connection)
        return false;
    const QDeadlineTimer deadline(kWindowListDeadlineMilliseconds);
    const auto clients = connection->property(
        connection->root(), connection->atom(X11Connection::Atom::netClientList), deadline);
    if (!clients.ok() || clients.value.format != 32)
        return false;
    QList<xcb_window_t> windows;
    const qsizetype count = clients.value.value.size() / 4;
    for (qsizetype i = 0; i < count; ++i) {
        xcb_window_t window;
        std::memcpy(&window, clients.value.value.constData() + i * 4, 4);
        const auto pid = connection->windowProcessIdentifier(window, deadline);
        if (pid.ok() && pid.value && *pid.value == std::uint32_t(processIdentifier))
            windows.append(window);
    }
    // The client list is in mapping order; activating each in turn leaves the first-mapped
    // (normally the main window) in front.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = *it;
        event.type = connection->atom(X11Connection::Atom::netActiveWindow);
        event.data.data32[0] = 2; // source: a pager, which window managers always honour
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection->raw(), 0, connection->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection->raw());
    return !windows.isEmpty();
}

} // namespace marrowby
