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

    void addProcess(int pid, const QString& program, const QByteArrayList& environment) {
        const QString process = folder.filePath(QString::number(pid));
        QDir().mkpath(process);
        QFile(folder.filePath(program)).open(QIODevice::WriteOnly);
        QFile::link(folder.filePath(program), process + QStringLiteral("/exe"));
        QFile file(process + QStringLiteral("/environ"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(environment.join('\0') + '\0');
    }
};

QProcessEnvironment ours(const QString& display, const QString& wayland = {}) {
    QProcessEnvironment environment;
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
