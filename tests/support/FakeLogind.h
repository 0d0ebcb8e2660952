#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <mutex>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace marrowby::test {

// The parts of logind's manager the boundary provider talks to. Every inhibitor handed out is
// the write end of a pipe whose read end the fake keeps, so a test can tell when it is released.
class FakeLogindManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogindManager() override {
        for (int fd : m_readEnds)
            ::close(fd);
    }

    QStringList inhibitCalls() const {
        std::lock_guard lock(m_mutex);
        return m_inhibitCalls;
    }
    // Inhibitors whose holder has not closed them yet.
    int heldInhibitors() const {
        std::lock_guard lock(m_mutex);
        int held = 0;
        for (int fd : m_readEnds) {
            pollfd descriptor{fd, POLLIN, 0};
            if (::poll(&descriptor, 1, 0) == 0)
                ++held;
        }
        return held;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        QDBusUnixFileDescriptor handed(fds[1]); // duplicates the descriptor
        ::close(fds[1]);
        std::lock_guard lock(m_mutex);
        m_readEnds.push_back(fds[0]);
        m_inhibitCalls.append(QStringList{what, who, why, mode}.join(u'|'));
        return handed;
    }
    QDBusObjectPath GetSessionByPID(uint) {
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/_31"));
    }
    QDBusObjectPath GetSession(const QString&) { return GetSessionByPID(0); }

private:
    mutable std::mutex m_mutex;
    QStringList m_inhibitCalls;
    std::vector<int> m_readEnds;
};

class FakeLogindSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)
public:
    bool active() const { return m_active; }
    bool m_active = true;
};

// A fake logind on a test bus, served from its own thread so that blocking calls made by the
// code under test on the test's thread are answered.
class FakeLogind {
public:
    explicit FakeLogind(QDBusConnection bus) : m_bus(std::move(bus)) {
        m_manager.moveToThread(&m_thread);
        m_session.moveToThread(&m_thread);
        m_thread.start();
        m_registered = m_bus.registerService(QStringLiteral("org.freedesktop.login1")) &&
                       m_bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &m_manager,
                                            QDBusConnection::ExportAllSlots) &&
                       m_bus.registerObject(QStringLiteral("/org/freedesktop/login1/session/_31"),
                                            &m_session, QDBusConnection::ExportAllProperties);
    }
    ~FakeLogind() {
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/login1/session/_31"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        m_bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        m_thread.quit();
        m_thread.wait();
    }

    bool isRegistered() const { return m_registered; }
    FakeLogindManager& manager() { return m_manager; }

    void prepareForSleep(bool start) {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                 QStringLiteral("org.freedesktop.login1.Manager"),
                                                 QStringLiteral("PrepareForSleep"));
        signal << start;
        m_bus.send(signal);
    }
    // Changes the session's Active property and announces it, with its value or (as logind may)
    // only as invalidated.
    void setSessionActive(bool active, bool announceValue = true) {
        m_session.m_active = active;
        auto signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1/session/_31"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        QVariantMap changed;
        QStringList invalidated;
        if (announceValue)
            changed.insert(QStringLiteral("Active"), active);
        else
            invalidated.append(QStringLiteral("Active"));
        signal << QStringLiteral("org.freedesktop.login1.Session") << changed << invalidated;
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
    QThread m_thread;
    FakeLogindManager m_manager;
    FakeLogindSession m_session;
    bool m_registered = false;
};

} // namespace marrowby::test
