#pragma once

#include "platform/linux/system/DesktopEntryResolver.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <xcb/xcb.h>

#include <QList>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>

namespace marrowby {

// One xcb connection with the atoms the desktop adapters use. Every request waits for its
// reply only until a deadline, so a server that stops answering (a grab, a hung compositor)
// never blocks the caller for longer than it chose. Not thread-safe: use a connection on one
// thread only.
class X11Connection {
public:
    enum class Atom {
        netSupported,
        netActiveWindow,
        netWmName,
        netWmPid,
        netWmWindowType,
        netWmWindowTypeDesktop,
        netWmWindowTypeDock,
        utf8String,
        compoundText,
        gtkApplicationId,
        kdeNetWmDesktopFile,
        netClientList,
        count
    };

    enum class Status { ok, timedOut, failed };

    template <typename T> struct Result {
        Status status = Status::failed;
        T value{};
        bool ok() const { return status == Status::ok; }
    };

    // What the active window says about its application.
    struct WindowApplication {
        WindowApplicationHints hints;
        std::optional<std::uint32_t> processIdentifier; // _NET_WM_PID of a local client
        bool isBackgroundOnly = false;                  // the desktop itself, a panel or dock
    };

    // The root window's answer to "which window is active": whether the window manager
    // publishes it at all (_NET_ACTIVE_WINDOW in _NET_SUPPORTED), and the window
    // (XCB_WINDOW_NONE when there is none).
    struct ActiveWindowState {
        bool isPublished = false;
        xcb_window_t window = XCB_WINDOW_NONE;
    };

    // What one window says about its application and its title, read in one exchange.
    struct WindowFacts {
        Result<WindowApplication> application;
        Result<std::optional<QString>> title; // _NET_WM_NAME, else WM_NAME
    };

    // Nothing when no X server answers on `displayName` (empty: $DISPLAY) before `deadline`.
    static std::unique_ptr<X11Connection> open(const QString& displayName = {},
                                               QDeadlineTimer deadline = QDeadlineTimer(2000));
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* raw() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(Atom atom) const { return m_atoms[size_t(atom)]; }
    bool hasError() const { return xcb_connection_has_error(m_connection) != 0; }

    // The window manager advertises _NET_ACTIVE_WINDOW in _NET_SUPPORTED.
    Result<bool> supportsActiveWindow(QDeadlineTimer deadline);
    // The active window; XCB_WINDOW_NONE when there is none.
    Result<xcb_window_t> activeWindow(QDeadlineTimer deadline);
    // Both of the above in one round trip.
    Result<ActiveWindowState> activeWindowState(QDeadlineTimer deadline);
    Result<WindowApplication> windowApplication(xcb_window_t window, QDeadlineTimer deadline);
    // _NET_WM_PID, when the window's client runs on this computer: a WM_CLIENT_MACHINE that
    // names another host makes the id no process of ours, so there is none.
    Result<std::optional<std::uint32_t>> windowProcessIdentifier(xcb_window_t window,
                                                                 QDeadlineTimer deadline);
    // _NET_WM_NAME, else WM_NAME; absent when the window has neither.
    Result<std::optional<QString>> windowTitle(xcb_window_t window, QDeadlineTimer deadline);
    // windowApplication and windowTitle together, in one round trip.
    WindowFacts windowFacts(xcb_window_t window, QDeadlineTimer deadline);

    // Whether a WM_CLIENT_MACHINE value names the computer called `hostName`: the same name
    // ignoring case (and the domain when only one side gives it), "localhost", or nothing.
    static bool namesThisComputer(const QString& clientMachine, const QString& hostName);
    // This computer's host name, read once.
    static const QString& localHostName();

    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE; // XCB_ATOM_NONE: the window has no such property
        std::uint8_t format = 0;
        QByteArray value;
    };
    Result<Property> property(xcb_window_t window, xcb_atom_t name, QDeadlineTimer deadline);
    // Several properties of one window: every request is sent before any reply is awaited, so
    // the set costs one round trip to the server instead of one per property. The results come
    // in the order of `names`.
    QList<Result<Property>> properties(xcb_window_t window, std::initializer_list<xcb_atom_t> names,
                                       QDeadlineTimer deadline);

    // Whether `other`, a connection that another part of the process reads (its own thread may
    // be reading it), talks to this same server and receives the property changes of this
    // connection's root window, so its events can tell when the active window changes. Asks
    // with a window of this connection that only the same server knows: a server answers for
    // no other's windows. False when either side does not answer before `deadline`.
    bool otherSeesRootPropertyChanges(xcb_connection_t* other, QDeadlineTimer deadline);

    // Waits for the reply to request `sequence`. On time-out the late reply is discarded.
    // The caller frees `*reply`.
    Status waitForReply(unsigned int sequence, QDeadlineTimer deadline, void** reply);

private:
    X11Connection(xcb_connection_t* connection, xcb_window_t root);

    Result<std::optional<std::uint32_t>> processIdentifierOf(const Result<Property>& pid,
                                                             const Result<Property>& machine) const;
    Result<std::optional<QString>> titleOf(const Result<Property>& netName,
                                           const Result<Property>& name) const;
    Result<WindowApplication> applicationOf(const QList<Result<Property>>& read) const;

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    std::array<xcb_atom_t, size_t(Atom::count)> m_atoms{};
};

} // namespace marrowby
