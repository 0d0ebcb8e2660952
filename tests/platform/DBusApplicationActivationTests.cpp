#include "PrivateDBus.h"
#include "platform/linux/system/DBusApplicationActivation.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace marrowby;
using namespace marrowby::test;

// The running copy and a second launch, each on its own connection to a private bus: the launch
// reaches the copy through its bus name, and a second copy cannot take the name over.
TEST(DBusApplicationActivation, ASecondLaunchReachesTheCopyThatOwnsTheName) {
    PrivateDBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "needs dbus-daemon: " << bus.failure().toStdString();
    auto running = QDBusConnection::connectToBus(bus.address(), QStringLiteral("running"));
    auto launch = QDBusConnection::connectToBus(bus.address(), QStringLiteral("launch"));
    ASSERT_TRUE(running.isConnected() && launch.isConnected());
    {
        ApplicationActivationService service(running);
        ASSERT_TRUE(service.isRegistered());
        int requests = 0;
        QObject::connect(&service, &ApplicationActivationService::activationRequested,
                         [&requests] { ++requests; });
        EXPECT_FALSE(ApplicationActivationService(launch).isRegistered()) << "the name is taken";

        // The launch blocks on its call, so it runs off the thread that answers.
        auto reached = std::async(std::launch::async, [launch] {
            return activateRunningInstance(std::int32_t(::getpid()), launch);
        });
        QElapsedTimer timer;
        timer.start();
        while (reached.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(reached.get());
        EXPECT_EQ(requests, 1);

        // The name's owner is not the asked process: the bus is not used.
        EXPECT_FALSE(activateRunningInstance(std::int32_t(::getpid()) + 1, launch));
        EXPECT_EQ(requests, 1);
    }
    // The copy that quits gives its name up.
    EXPECT_FALSE(
        launch.interface()->isServiceRegistered(ApplicationActivationService::serviceName).value());
    QDBusConnection::disconnectFromBus(QStringLiteral("running"));
    QDBusConnection::disconnectFromBus(QStringLiteral("launch"));
}

// A launch that could not take the bus name hands over to whichever copy owns it, whatever
// process that is; without an owner, or as the owner itself, there is no one to hand over to.
TEST(DBusApplicationActivation, ALaunchThatFindsTheNameOwnedActivatesItsOwner) {
    PrivateDBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "needs dbus-daemon: " << bus.failure().toStdString();
    auto running = QDBusConnection::connectToBus(bus.address(), QStringLiteral("running"));
    auto launch = QDBusConnection::connectToBus(bus.address(), QStringLiteral("launch"));
    ASSERT_TRUE(running.isConnected() && launch.isConnected());
    EXPECT_FALSE(activateNameOwner(launch)) << "nobody owns the name yet";
    {
        ApplicationActivationService service(running);
        ASSERT_TRUE(service.isRegistered());
        QStringList requests; // the store folder each request named
        QObject::connect(&service, &ApplicationActivationService::activationRequested,
                         [&requests](const QString& folder) { requests << folder; });
        EXPECT_FALSE(activateNameOwner(running)) << "the owner does not hand over to itself";

        // The launch says which store folder it was for, or nothing.
        for (const QString& folder : {QStringLiteral("/home/someone/Other store"), QString()}) {
            auto handedOver = std::async(
                std::launch::async, [launch, folder] { return activateNameOwner(launch, folder); });
            const qsizetype before = requests.size();
            QElapsedTimer timer;
            timer.start();
            while (
                (handedOver.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready ||
                 requests.size() == before) &&
                timer.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_TRUE(handedOver.get());
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.last(), folder);
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("running"));
    QDBusConnection::disconnectFromBus(QStringLiteral("launch"));
}
