#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace marrowby::test {

// A service a test starts for itself (a display server, a bus daemon) that announces itself
// with a first line on standard output. Stopped when the object goes.
class BackgroundProcess {
public:
    BackgroundProcess() = default;
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    ~BackgroundProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    // Starts `program` and waits up to 10 s for its first output line (trimmed); nothing when
    // it could not start or said nothing, with failure() telling why.
    std::optional<QByteArray> startAndReadFirstLine(const QString& program,
                                                    const QStringList& arguments) {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_failure =
                program + QStringLiteral(" could not be started: ") + m_process.errorString();
            return std::nullopt;
        }
        QByteArray output;
        const QDeadlineTimer deadline(10000);
        while (!output.contains('\n') && !deadline.hasExpired() &&
               m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            output += m_process.readAllStandardOutput();
        }
        return output.trimmed();
    }

    QString standardError() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }
    const QString& failure() const { return m_failure; }
    void setFailure(QString failure) { m_failure = std::move(failure); }

private:
    QProcess m_process;
    QString m_failure;
};

} // namespace marrowby::test
