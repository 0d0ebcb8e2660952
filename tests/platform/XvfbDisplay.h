#pragma once

#include "platform/linux/X11Connection.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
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
        m_process.setProgram(QStringLiteral("Xvfb"));
        m_process.setArguments(
            {"-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp", "-noreset"});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_failure = QStringLiteral("Xvfb could not be started: ") + m_process.errorString();
            return;
        }
        QByteArray output;
        const QDeadlineTimer deadline(10000);
        while (!output.contains('\n') && !deadline.hasExpired() &&
               m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            output += m_process.readAllStandardOutput();
        }
        bool ok = false;
        const int number = output.trimmed().toInt(&ok);
        if (!ok) {
            m_failure = QStringLiteral("Xvfb did not report its display: ") +
                        QString::fromLocal8Bit(m_process.readAllStandardError());
            return;
        }
        m_name = QStringLiteral(":%1").arg(number);
    }
    ~XvfbDisplay() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool isRunning() const { return !m_name.isEmpty(); }
    const QString& name() const { return m_name; }
    const QString& failure() const { return m_failure; }

private:
    QProcess m_process;
    QString m_name;
    QString m_failure;
};

// Plays the window manager and the applications on a test display: creates windows, sets
// their EWMH and ICCCM properties and the root's active window.
class TestDesktop {
public:
    explicit TestDesktop(const QString& display) : m_x(X11Connection::open(display)) {}
    bool isValid() const { return bool(m_x); }
    X11Connection& x() { return *m_x; }

    xcb_window_t createWindow() {
        const xcb_window_t window = xcb_generate_id(m_x->raw());
        xcb_create_window(m_x->raw(), XCB_COPY_FROM_PARENT, window, m_x->root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }
    void setText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const QByteArray& text) {
        xcb_change_property(m_x->raw(), XCB_PROP_MODE_REPLACE, window, property, type, 8,
                            std::uint32_t(text.size()), text.constData());
    }
    void setCardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                      const std::vector<std::uint32_t>& values) {
        xcb_change_property(m_x->raw(), XCB_PROP_MODE_REPLACE, window, property, type, 32,
                            std::uint32_t(values.size()), values.data());
    }
    xcb_window_t createApplicationWindow(std::uint32_t pid, const QByteArray& instance,
                                         const QByteArray& windowClass, const QString& title) {
        const xcb_window_t window = createWindow();
        setCardinals(window, atom(X11Connection::Atom::netWmPid), XCB_ATOM_CARDINAL, {pid});
        setText(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, instance + '\0' + windowClass + '\0');
        setText(window, atom(X11Connection::Atom::netWmName), atom(X11Connection::Atom::utf8String),
                title.toUtf8());
        sync();
        return window;
    }
    void advertiseActiveWindow(bool supported) {
        if (supported)
            setCardinals(m_x->root(), atom(X11Connection::Atom::netSupported), XCB_ATOM_ATOM,
                         {atom(X11Connection::Atom::netActiveWindow)});
        else
            xcb_delete_property(m_x->raw(), m_x->root(), atom(X11Connection::Atom::netSupported));
        sync();
    }
    void activate(xcb_window_t window) {
        setCardinals(m_x->root(), atom(X11Connection::Atom::netActiveWindow), XCB_ATOM_WINDOW,
                     {window});
        sync();
    }
    void grabServer() {
        xcb_grab_server(m_x->raw());
        sync();
    }
    void ungrabServer() {
        xcb_ungrab_server(m_x->raw());
        sync();
    }
    // Waits until the server has carried out every request sent so far.
    void sync() {
        std::free(xcb_get_input_focus_reply(m_x->raw(), xcb_get_input_focus(m_x->raw()), nullptr));
    }
    xcb_atom_t atom(X11Connection::Atom atom) const { return m_x->atom(atom); }

private:
    std::unique_ptr<X11Connection> m_x;
};

} // namespace marrowby::test
