#include "PrivateDBus.h"

#include "platform/linux/system/TimedatedTimeZoneChangeProvider.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

using namespace marrowby;
using namespace marrowby::test;

namespace {

using Change = TimeZoneChangeProviding::Change;

// Runs the event loop until the stream has a change or `milliseconds` have passed.
qsizetype waitForChanges(AsyncStream<Change>& stream, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    qsizetype count = 0;
    while (count == 0 && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        count += stream.takeBuffered().size();
    }
    return count;
}

} // namespace

TEST(TimedatedTimeZoneChanges, ReplacingTheZoneLinkIsAChangeButUnrelatedFilesAreNot) {
    QTemporaryDir etc;
    ASSERT_TRUE(etc.isValid());
    const QString localtime = etc.path() + "/localtime";
    ASSERT_TRUE(QFile::link("/usr/share/zoneinfo/Europe/Berlin", localtime));
    TimedatedTimeZoneChangeProvider provider(QDBusConnection(QString()), {localtime});
    auto changes = provider.timeZoneChanges();

    QFile other(etc.path() + "/hostname");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("box\n");
    other.close();
    EXPECT_EQ(waitForChanges(changes, 500), 0);

    // Replaced the way zone tools do it: a new link renamed over the old one.
    ASSERT_TRUE(QFile::link("/usr/share/zoneinfo/Asia/Tokyo", localtime + ".new"));
    ASSERT_EQ(::rename(QFile::encodeName(localtime + ".new"), QFile::encodeName(localtime)), 0);
    EXPECT_GE(waitForChanges(changes), 1);

    ASSERT_TRUE(QFile::remove(localtime));
    ASSERT_TRUE(QFile::link("/usr/share/zoneinfo/America/New_York", localtime));
    EXPECT_GE(waitForChanges(changes), 1) << "still watched after a replacement";
}

TEST(TimedatedTimeZoneChanges, TimedatedAnnouncingANewZoneIsAChange) {
    PrivateDBus daemon;
    if (!daemon.isRunning())
        GTEST_SKIP() << "needs dbus-daemon: " << daemon.failure().toStdString();
    auto client = QDBusConnection::connectToBus(daemon.address(), "tz-client");
    auto service = QDBusConnection::connectToBus(daemon.address(), "tz-service");
    ASSERT_TRUE(service.registerService("org.freedesktop.timedate1"));
    TimedatedTimeZoneChangeProvider provider(client, {});
    auto changes = provider.timeZoneChanges();
    // The provider's match rule went to the bus before this call, and the bus answers a
    // connection's messages in order: once this is answered, the bus routes the signal below.
    const QString timedate = QStringLiteral("org.freedesktop.timedate1");
    ASSERT_TRUE(client.interface()->isServiceRegistered(timedate).value());

    auto signal = QDBusMessage::createSignal(
        "/org/freedesktop/timedate1", "org.freedesktop.DBus.Properties", "PropertiesChanged");
    signal << QStringLiteral("org.freedesktop.timedate1")
           << QVariantMap{{"Timezone", QStringLiteral("Asia/Tokyo")}} << QStringList{};
    ASSERT_TRUE(service.send(signal));
    EXPECT_EQ(waitForChanges(changes), 1);

    auto unrelated = QDBusMessage::createSignal(
        "/org/freedesktop/timedate1", "org.freedesktop.DBus.Properties", "PropertiesChanged");
    unrelated << QStringLiteral("org.freedesktop.timedate1") << QVariantMap{{"NTP", true}}
              << QStringList{};
    service.send(unrelated);
    EXPECT_EQ(waitForChanges(changes, 300), 0);

    changes = AsyncStream<Change>();
    QDBusConnection::disconnectFromBus("tz-client");
    QDBusConnection::disconnectFromBus("tz-service");
}
