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

// A session bus's address without the bus's own identity, which a client may leave out.
QString sessionBus(QString address) {
    return address.section(QLatin1Char(','), 0, 0);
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
      m_waylandDisplay(environment.value(QStringLiteral("WAYLAND_DISPLAY"))),
      m_sessionBus(sessionBus(environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))) {}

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

QString ProcBrowserProcesses::parentOf(const QString& process) const {
    QFile file(m_procDirectory + QLatin1Char('/') + process + QStringLiteral("/status"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = "PPid:";
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return QString::fromLatin1(line.mid(prefix.size()).trimmed());
    }
    return {};
}

bool ProcBrowserProcesses::isOnThisDesktop(QString process) const {
    // Only a value both name, and name differently, tells the process apart: a browser
    // started for Wayland alone still runs on this desktop when we run through X.
    struct Named {
        QString prefix;
        QString ours;
        QString (*normal)(QString);
    };
    const Named named[] = {
        {QStringLiteral("DISPLAY="), m_display, displayServer},
        {QStringLiteral("WAYLAND_DISPLAY="), m_waylandDisplay, [](QString v) { return v; }},
        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS="), m_sessionBus, sessionBus},
    };
    // A process that names none of them takes its nearest ancestor's: Chromium blanks its
    // environment to show its title there, and its helpers are started by the browser itself.
    // The bound only guards against a strange process table.
    for (int depth = 0; depth < 16 && process.toLongLong() > 1; ++depth) {
        QFile file(m_procDirectory + QLatin1Char('/') + process + QStringLiteral("/environ"));
        if (!file.open(QIODevice::ReadOnly))
            return true;
        bool namesAny = false;
        for (const QByteArray& entry : file.readAll().split('\0')) {
            const QString variable = QString::fromLocal8Bit(entry);
            for (const Named& n : named) {
                if (!variable.startsWith(n.prefix))
                    continue;
                namesAny = true;
                const QString theirs = n.normal(variable.mid(n.prefix.size()));
                if (!n.ours.isEmpty() && !theirs.isEmpty() && theirs != n.ours)
                    return false;
            }
        }
        if (namesAny)
            return true;
        process = parentOf(process);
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
