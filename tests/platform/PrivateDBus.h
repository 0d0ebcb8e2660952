#pragma once

#include "BackgroundProcess.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace marrowby::test {

// A private D-Bus daemon for one test suite; isRunning() is false when dbus-daemon is missing.
class PrivateDBus {
public:
    PrivateDBus() {
        const auto address = m_process.startAndReadFirstLine(
            QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!address)
            return;
        m_address = QString::fromUtf8(*address);
        if (m_address.isEmpty())
            m_process.setFailure(QStringLiteral("dbus-daemon did not report its address"));
    }

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    const QString& failure() const { return m_process.failure(); }

private:
    BackgroundProcess m_process;
    QString m_address;
};

// A test suite whose tests share one private bus daemon. Each test opens the connections it
// needs with `connectAs`; they are closed after it. A test is skipped when no daemon starts.
class PrivateBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_daemon = new PrivateDBus(); }
    static void TearDownTestSuite() {
        delete s_daemon;
        s_daemon = nullptr;
    }
    void SetUp() override {
        if (!s_daemon->isRunning())
            GTEST_SKIP() << "this test needs dbus-daemon: " << s_daemon->failure().toStdString();
    }
    void TearDown() override {
        for (const QString& name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
    }

    // A connection of its own to the private bus, named after the part it plays.
    QDBusConnection connectAs(const QString& role) {
        const QString name = role + QString::number(++s_connections);
        m_connections.append(name);
        return QDBusConnection::connectToBus(s_daemon->address(), name);
    }

    // Runs the event loop until `condition` holds or `boundMilliseconds` pass.
    template <typename Condition>
    static bool waitUntil(Condition condition, int boundMilliseconds = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < boundMilliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

private:
    static inline PrivateDBus* s_daemon = nullptr;
    static inline int s_connections = 0;
    QStringList m_connections;
};

} // namespace marrowby::test
