#include "platform/linux/atspi/BrowserProcesses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// A process folder laid out as /proc is: each process a folder with its program as the "exe"
// link and its environment as "environ".
class FakeProcFolder {
public:
    QTemporaryDir folder;

    void addProcess(int pid, const QString& program, const QByteArrayList& environment,
                    int parent = 1) {
        const QString process = folder.filePath(QString::number(pid));
        QDir().mkpath(process);
        QFile(folder.filePath(program)).open(QIODevice::WriteOnly);
        QFile::link(folder.filePath(program), process + QStringLiteral("/exe"));
        QFile file(process + QStringLiteral("/environ"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(environment.join('\0') + '\0');
        QFile status(process + QStringLiteral("/status"));
        ASSERT_TRUE(status.open(QIODevice::WriteOnly));
        status.write("Name:\t" + program.toLatin1() + "\nPPid:\t" + QByteArray::number(parent) +
                     "\n");
    }
};

QProcessEnvironment ours(const QString& display, const QString& wayland = {}) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/run/user/1000/bus"));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (!wayland.isEmpty())
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    return environment;
}

} // namespace

TEST(ProcBrowserProcesses, ABrowserRunsHereOnlyOnThisDesktopsDisplay) {
    const QString firefox = QStringLiteral("firefox-esr");
    struct Case {
        const char* name;
        QProcessEnvironment ours;
        QByteArrayList theirs;
        bool running;
    };
    const Case cases[] = {
        {"same display", ours(QStringLiteral(":0")), {"HOME=/home/u", "DISPLAY=:0"}, true},
        {"same display, its screen named", ours(QStringLiteral(":0")), {"DISPLAY=unix:0.0"}, true},
        // Another session of the same user, or a virtual display: nothing to open or restart
        // on this desktop.
        {"another display", ours(QStringLiteral(":0")), {"DISPLAY=:7"}, false},
        {"another Wayland desktop",
         ours({}, QStringLiteral("wayland-0")),
         {"WAYLAND_DISPLAY=wayland-1"},
         false},
        {"started for Wayland while we run through X",
         ours(QStringLiteral(":0")),
         {"WAYLAND_DISPLAY=wayland-0"},
         true},
        {"no display known to us", ours({}), {"DISPLAY=:7"}, true},
        // Started where only the session bus was named yet: a bus of its own is another
        // desktop's, whose accessibility bus we never see.
        {"another session bus",
         ours(QStringLiteral(":0")),
         {"DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/dbus-other,guid=1"},
         false},
        {"our session bus",
         ours(QStringLiteral(":0")),
         {"DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus,guid=2"},
         true},
    };
    for (const Case& c : cases) {
        FakeProcFolder proc;
        ASSERT_TRUE(proc.folder.isValid());
        proc.addProcess(4100, firefox, c.theirs);
        ProcBrowserProcesses processes(proc.folder.path(), c.ours);
        EXPECT_EQ(processes.isRunning(firefox), c.running) << c.name;
        EXPECT_FALSE(processes.isRunning(QStringLiteral("chromium"))) << c.name;
        // Which browser a process on the bus belongs to does not depend on the display.
        EXPECT_TRUE(processes.belongsTo(4100, firefox)) << c.name;
    }
}

TEST(ProcBrowserProcesses, ABrowserThatBlanksItsEnvironmentRunsWhereItsLauncherRan) {
    // Chromium overwrites its environment with its title; its parent still names the display.
    const QString chromium = QStringLiteral("chromium");
    for (const auto& [launcher, running] :
         {std::pair{QByteArray("DISPLAY=:0"), true}, std::pair{QByteArray("DISPLAY=:7"), false}}) {
        FakeProcFolder proc;
        ASSERT_TRUE(proc.folder.isValid());
        proc.addProcess(300, QStringLiteral("sh"), {"HOME=/home/u", launcher});
        proc.addProcess(301, chromium, {QByteArray(40, '\0')}, 300); // the browser
        proc.addProcess(302, chromium, {QByteArray(40, '\0')}, 301); // one of its helpers
        ProcBrowserProcesses processes(proc.folder.path(), ours(QStringLiteral(":0")));
        EXPECT_EQ(processes.isRunning(chromium), running) << launcher.toStdString();
    }
}
