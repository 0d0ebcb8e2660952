#pragma once

#include "BackgroundProcess.h"

#include <QString>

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

} // namespace marrowby::test
