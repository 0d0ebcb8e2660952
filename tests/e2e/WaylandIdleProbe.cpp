// Checks the Wayland idle source as the application builds it: the compositor has to report
// the user idle once no input came for longer than the idle notification's time-out, and
// active again after the next input. Prints what it sees; the exit status tells the result.
// Usage: marrowby_e2e_wayland_idle <seconds of idleness to wait for> [yes|no] [gnome]
// After printing "idle reported" it waits up to 15 s for input (the caller types a key),
// unless the second argument is "no". With "gnome" it reads Mutter's idle monitor, as the
// application does on GNOME Shell, instead of the Wayland idle notification.
#include "platform/linux/gnome/GnomeShellWindowSource.h"
#include "platform/linux/wayland/WaylandProviders.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

using namespace marrowby;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double wanted = argc > 1 ? QString::fromUtf8(argv[1]).toDouble() : 6.0;
    std::unique_ptr<IdleStateProviding> source;
    if (argc > 3 && QByteArray(argv[3]) == "gnome") {
        source = std::make_unique<MutterIdleProvider>(QDBusConnection::sessionBus());
    } else {
        auto connection = std::make_shared<WaylandDesktopConnection>();
        const auto globals = connection->globals(QDeadlineTimer(5000));
        if (!globals || !globals->idleNotifier) {
            std::printf("FAIL: the compositor offers no idle notification\n");
            return 1;
        }
        source = std::make_unique<WaylandIdleProvider>(connection);
    }
    IdleStateProviding& idle = *source;
    auto waitFor = [&](auto condition, qint64 boundMilliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < boundMilliseconds)
            QThread::msleep(100);
        return condition();
    };
    if (!waitFor([&] { return idle.secondsSinceLastInput() >= wanted; },
                 qint64(wanted * 1000) + 15000)) {
        std::printf("FAIL: no idleness of %.0f s reported (last read %.1f s)\n", wanted,
                    idle.secondsSinceLastInput());
        return 1;
    }
    std::printf("idle reported: %.1f s since the last input\n", idle.secondsSinceLastInput());
    std::fflush(stdout);
    if (argc > 2 && QByteArray(argv[2]) == "no")
        return 0;
    if (!waitFor([&] { return idle.secondsSinceLastInput() < 1.0; }, 15000)) {
        std::printf("FAIL: input did not end the idleness (still %.1f s)\n",
                    idle.secondsSinceLastInput());
        return 1;
    }
    std::printf("active again after input\n");
    return 0;
}
