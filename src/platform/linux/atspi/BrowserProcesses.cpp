#include "platform/linux/atspi/BrowserProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace marrowby {

namespace {

// An X display names the same server with or without its screen ("host:0.0" and "host:0"), and
// the local one with or without "unix" in front.
QString displayServer(QString display) {
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return display;
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon);
    if (dot >= 0)
        display.truncate(dot);
    if (display.startsWith(QStringLiteral("unix:")))
        display.remove(0, 4);
    return display;
}

} // namespace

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

ProcBrowserProcesses::ProcBrowserProcesses(QString procDirectory, QProcessEnvironment environment)
    : m_procDirectory(std::move(procDirectory)),
      m_display(displayServer(environment.value(QStringLiteral("DISPLAY")))),
      m_waylandDisplay(environment.value(QStringLiteral("WAYLAND_DISPLAY"))) {}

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

bool ProcBrowserProcesses::isOnThisDesktop(const QString& process) const {
    QFile file(m_procDirectory + QLatin1Char('/') + process + QStringLiteral("/environ"));
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // Only a display both name, and name differently, tells the process apart: a browser
    // started for Wayland alone still runs on this desktop when we run through X.
    auto differs = [](const QString& ours, const QString& theirs) {
        return !ours.isEmpty() && !theirs.isEmpty() && theirs != ours;
    };
    const QString display = QStringLiteral("DISPLAY=");
    const QString waylandDisplay = QStringLiteral("WAYLAND_DISPLAY=");
    for (const QByteArray& entry : file.readAll().split('\0')) {
        const QString variable = QString::fromLocal8Bit(entry);
        if (variable.startsWith(display) &&
            differs(m_display, displayServer(variable.mid(display.size()))))
            return false;
        if (variable.startsWith(waylandDisplay) &&
            differs(m_waylandDisplay, variable.mid(waylandDisplay.size())))
            return false;
    }
    return true;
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
        if (isNumber && programs.contains(programOf(entry)) && isOnThisDesktop(entry))
            return true;
    }
    return false;
}

} // namespace marrowby
