/*
 * Starts a private Xvfb server and gives tests a desktop on it that acts as window manager and
 * applications. XvfbDisplay launches Xvfb through BackgroundProcess, reads the display number Xvfb
 * prints, and keeps it as a ":N" name; an empty name means no server. TestDesktop opens an
 * X11Connection to such a name, creates windows and writes EWMH and ICCCM properties with raw xcb
 * requests. Most of its changes end with sync(), so the server has applied them before the code
 * under test reads them. The expected order is: construct XvfbDisplay, check isRunning(), pass
 * name() to TestDesktop, then check isValid() before calling x().
 */
#pragma once

#include "BackgroundProcess.h"
#include "platform/linux/x11/X11Connection.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace marrowby::test {

// A private Xvfb server on a display number it picks itself (-displayfd), for X11 adapter
// tests. When Xvfb is missing or does not start, isRunning() is false and failure() says why.
class XvfbDisplay {
public:
    XvfbDisplay() {
        // With -displayfd 1, Xvfb picks a free display number itself and writes it to standard
        // output, which becomes the first line read here. -noreset keeps the server up when its
        // last client disconnects, -nolisten tcp stops it listening on TCP, and screen 0 is
        // 320x240 at depth 24.
        const auto display = m_process.startAndReadFirstLine(
            QStringLiteral("Xvfb"),
            {"-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp", "-noreset"});
        // m_name stays empty, so isRunning() is false and failure() reports what m_process
        // recorded.
        if (!display)
            return;
        bool ok = false;
        // A first line of "99" gives the number 99 and the name ":99"; any non-numeric line fails
        // here.
        const int number = display->toInt(&ok);
        if (!ok) {
            m_process.setFailure(QStringLiteral("Xvfb did not report its display: ") +
                                 m_process.standardError());
            return;
        }
        m_name = QStringLiteral(":%1").arg(number);
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // m_name is set only after a valid display number was read, so a non-empty name is the running
    // signal.
    bool isRunning() const { return !m_name.isEmpty(); }
    const QString& name() const { return m_name; }
    const QString& failure() const { return m_process.failure(); }

private:
    BackgroundProcess m_process;
    QString m_name;
};

// Plays the window manager and the applications on a test display: creates windows, sets
// their EWMH and ICCCM properties and the root's active window.
class TestDesktop {
public:
    // open() may yield no connection; x() dereferences m_x unchecked, so call it only after
    // isValid().
    explicit TestDesktop(const QString& display) : m_x(X11Connection::open(display)) {}
    bool isValid() const { return bool(m_x); }
    X11Connection& x() { return *m_x; }

    xcb_window_t createWindow() {
        // The id is allocated on the client side. The window is a 10x10 child of the root at 0,0
        // with no border and no attribute values, and this class never maps it.
        const xcb_window_t window = xcb_generate_id(m_x->raw());
        xcb_create_window(m_x->raw(), XCB_COPY_FROM_PARENT, window, m_x->root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }
    void setText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const QByteArray& text) {
        // Format 8 makes the length a byte count, so it is text.size().
        xcb_change_property(m_x->raw(), XCB_PROP_MODE_REPLACE, window, property, type, 8,
                            std::uint32_t(text.size()), text.constData());
    }
    void setCardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                      const std::vector<std::uint32_t>& values) {
        // Format 32 makes the length a count of 32-bit items rather than bytes, e.g. {pid} gives
        // 1.
        xcb_change_property(m_x->raw(), XCB_PROP_MODE_REPLACE, window, property, type, 32,
                            std::uint32_t(values.size()), values.data());
    }
    xcb_window_t createApplicationWindow(std::uint32_t pid, const QByteArray& instance,
                                         const QByteArray& windowClass, const QString& title) {
        const xcb_window_t window = createWindow();
        setCardinals(window, atom(X11Connection::Atom::netWmPid), XCB_ATOM_CARDINAL, {pid});
        // WM_CLASS holds two NUL-terminated strings, instance first; "a" and "B" give the 4 bytes
        // a\0B\0.
        setText(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, instance + '\0' + windowClass + '\0');
        setText(window, atom(X11Connection::Atom::netWmName), atom(X11Connection::Atom::utf8String),
                title.toUtf8());
        // The round trip makes the window and all three properties exist on the server before its
        // id is returned.
        sync();
        return window;
    }
    void advertiseActiveWindow(bool supported) {
        // The root's _NET_SUPPORTED is replaced by a list holding only _NET_ACTIVE_WINDOW, or
        // deleted entirely, so readers see either support or no support list at all.
        if (supported)
            setCardinals(m_x->root(), atom(X11Connection::Atom::netSupported), XCB_ATOM_ATOM,
                         {atom(X11Connection::Atom::netActiveWindow)});
        else
            xcb_delete_property(m_x->raw(), m_x->root(), atom(X11Connection::Atom::netSupported));
        sync();
    }
    void activate(xcb_window_t window) {
        // Writes the root property directly; no client message is sent.
        setCardinals(m_x->root(), atom(X11Connection::Atom::netActiveWindow), XCB_ATOM_WINDOW,
                     {window});
        sync();
    }
    void grabServer() {
        // While the grab holds, the server serves only this connection; ungrabServer() must
        // follow.
        xcb_grab_server(m_x->raw());
        sync();
    }
    void ungrabServer() {
        xcb_ungrab_server(m_x->raw());
        sync();
    }
    // Waits until the server has carried out every request sent so far.
    void sync() {
        // GetInputFocus is only a round trip and its content is ignored; the server answers
        // requests in order, so the reply arrives after all earlier ones. xcb allocates the reply
        // with malloc, hence std::free.
        std::free(xcb_get_input_focus_reply(m_x->raw(), xcb_get_input_focus(m_x->raw()), nullptr));
    }
    xcb_atom_t atom(X11Connection::Atom atom) const { return m_x->atom(atom); }

private:
    std::unique_ptr<X11Connection> m_x;
};

} // namespace marrowby::test
