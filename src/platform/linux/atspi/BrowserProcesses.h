#pragma once

#include <QHash>
#include <QList>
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
    // Whether any process runs it. Looks at every process: for the rarer answers only.
    virtual bool isRunning(const QString& desktopIdentity) = 0;
};

// Finds a browser's processes by the programs they run: the file names of the executables each
// supported browser installs (its helpers included, which run the same program).
// Only this user's processes can be told apart, which is all that capture ever sees in front.
class ProcBrowserProcesses final : public BrowserProcessLocating {
public:
    // The executable file names of each supported browser, by desktop identity.
    static const QHash<QString, QStringList>& executableNames();

    explicit ProcBrowserProcesses(QString procDirectory = QStringLiteral("/proc"));
    bool belongsTo(std::int64_t process, const QString& desktopIdentity) override;
    bool isRunning(const QString& desktopIdentity) override;

private:
    // The file name of the program the process runs; empty when it cannot be told.
    QString programOf(const QString& process) const;

    const QString m_procDirectory;
};

} // namespace marrowby
