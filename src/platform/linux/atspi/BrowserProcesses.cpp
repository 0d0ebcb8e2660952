#include "platform/linux/atspi/BrowserProcesses.h"

#include <QDir>
#include <QFileInfo>

namespace marrowby {

const QHash<QString, QStringList>& ProcBrowserProcesses::executableNames() {
    static const QHash<QString, QStringList> names{
        {QStringLiteral("firefox"), {QStringLiteral("firefox"), QStringLiteral("firefox-bin")}},
        {QStringLiteral("firefox-esr"),
         {QStringLiteral("firefox-esr"), QStringLiteral("firefox-esr-bin")}},
        {QStringLiteral("chromium"), {QStringLiteral("chromium")}},
        {QStringLiteral("google-chrome"), {QStringLiteral("chrome")}},
        {QStringLiteral("brave-browser"), {QStringLiteral("brave")}},
        {QStringLiteral("microsoft-edge"), {QStringLiteral("msedge")}},
        {QStringLiteral("vivaldi-stable"), {QStringLiteral("vivaldi-bin")}},
    };
    return names;
}

ProcBrowserProcesses::ProcBrowserProcesses(QString procDirectory)
    : m_procDirectory(std::move(procDirectory)) {}

QString ProcBrowserProcesses::programOf(const QString& process) const {
    // Another user's processes give no link target; they are never ours to read anyway.
    const QString target =
        QFileInfo(m_procDirectory + QLatin1Char('/') + process + QStringLiteral("/exe"))
            .symLinkTarget();
    if (target.isEmpty())
        return {};
    QString program = QFileInfo(target).fileName();
    // A program replaced by an update while it runs still names its old file.
    if (program.endsWith(QStringLiteral(" (deleted)")))
        program.chop(10);
    return program;
}

bool ProcBrowserProcesses::belongsTo(std::int64_t process, const QString& desktopIdentity) {
    const QStringList programs = executableNames().value(desktopIdentity);
    return process > 0 && !programs.isEmpty() &&
           programs.contains(programOf(QString::number(process)));
}

bool ProcBrowserProcesses::isRunning(const QString& desktopIdentity) {
    const QStringList programs = executableNames().value(desktopIdentity);
    if (programs.isEmpty())
        return false;
    const QStringList entries = QDir(m_procDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        entry.toLongLong(&isNumber);
        if (isNumber && programs.contains(programOf(entry)))
            return true;
    }
    return false;
}

} // namespace marrowby
