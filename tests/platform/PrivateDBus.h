#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

namespace marrowby::test {

// A private D-Bus daemon for one test suite; isRunning() is false when dbus-daemon is missing.
class PrivateDBus {
public:
    PrivateDBus() {
        m_process.setProgram(QStringLiteral("dbus-daemon"));
        m_process.setArguments({"--session", "--nofork", "--print-address=1"});
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_failure =
                QStringLiteral("dbus-daemon could not be started: ") + m_process.errorString();
            return;
        }
        QByteArray output;
        const QDeadlineTimer deadline(10000);
        while (!output.contains('\n') && !deadline.hasExpired() &&
               m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            output += m_process.readAllStandardOutput();
        }
        m_address = QString::fromUtf8(output.trimmed());
        if (m_address.isEmpty())
            m_failure = QStringLiteral("dbus-daemon did not report its address");
    }
    ~PrivateDBus() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    const QString& failure() const { return m_failure; }

private:
    QProcess m_process;
    QString m_address;
    QString m_failure;
};

} // namespace marrowby::test
