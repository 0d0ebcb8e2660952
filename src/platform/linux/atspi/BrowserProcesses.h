#pragma once

#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace marrowby {

// Which processes belong to a browser, by the desktop identity capture gives the browser.
class BrowserProcessLocating {
public:
    virtual ~BrowserProcessLocating() = default;
    // Whether the process runs the browser with this identity.
    virtual bool belongsTo(std::int64_t process, const QString& desktopIdentity) = 0;
    // Whether any process runs it on this desktop. Looks at every process: for the rarer
    // answers only.
    virtual bool isRunning(const QString& desktopIdentity) = 0;
};

// Finds a browser's processes by the programs they run: the file names of the executables each
// supported browser installs (its helpers included, which run the same program).
// Only this user's processes can be told apart, which is all that capture ever sees in front.
// A browser of this user's on another display or session bus (another session, a virtual
// display) is not running on this desktop: it could never show its pages here, and there is
// nothing here to restart.
class ProcBrowserProcesses final : public BrowserProcessLocating {
public:
    // The executable file names of each supported browser, by desktop identity.
    static const QHash<QString, QStringList>& executableNames();

    // `environment` is this application's: its displays and session bus are this desktop's.
    explicit ProcBrowserProcesses(
        QString procDirectory = QStringLiteral("/proc"),
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    bool belongsTo(std::int64_t process, const QString& desktopIdentity) override;
    bool isRunning(const QString& desktopIdentity) override;

private:
    // The file name of the program the process runs; empty when it cannot be told.
    QString programOf(const QString& process) const;
    // False only when the process (or, where it names none, its nearest ancestor that does)
    // names another display or session bus than ours; a process whose environment cannot be
    // read counts as ours.
    bool isOnThisDesktop(QString process) const;
    // The parent's process number; empty when it cannot be told.
    QString parentOf(const QString& process) const;

    const QString m_procDirectory;
    const QString m_display;
    const QString m_waylandDisplay;
    const QString m_sessionBus;
};

} // namespace marrowby
