#include "PrivateDBus.h"

#include "platform/linux/system/LogindBoundaryProvider.h"
#include "support/FakeLogind.h"
#include "support/FixedTimeSource.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

class LogindBoundaryProviderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { daemon = new PrivateDBus(); }
    static void TearDownTestSuite() {
        delete daemon;
        daemon = nullptr;
    }

    void SetUp() override {
        if (!daemon->isRunning())
            GTEST_SKIP() << "logind tests need dbus-daemon: " << daemon->failure().toStdString();
        const QString suffix = QString::number(++connectionCount);
        logindBus = QDBusConnection::connectToBus(daemon->address(), "fake-logind-" + suffix);
        clientBus = QDBusConnection::connectToBus(daemon->address(), "provider-" + suffix);
        ASSERT_TRUE(logindBus.isConnected() && clientBus.isConnected());
        logind = std::make_unique<FakeLogind>(logindBus);
        ASSERT_TRUE(logind->isRegistered());
    }
    void TearDown() override {
        logind.reset();
        QDBusConnection::disconnectFromBus(logindBus.name());
        QDBusConnection::disconnectFromBus(clientBus.name());
    }

    // Runs the event loop until `condition` holds or 5 s have passed.
    template <typename Condition> static bool waitUntil(Condition condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Outside a running event loop, objects deleted later need this nudge.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return condition();
    }

    QList<SystemBoundary> waitForBoundaries(AsyncStream<SystemBoundary>& stream, qsizetype count) {
        QList<SystemBoundary> boundaries;
        waitUntil([&] {
            boundaries += stream.takeBuffered();
            return boundaries.size() >= count;
        });
        return boundaries;
    }

    static inline PrivateDBus* daemon = nullptr;
    static inline int connectionCount = 0;
    QDBusConnection logindBus{QString()};
    QDBusConnection clientBus{QString()};
    std::unique_ptr<FakeLogind> logind;
    std::shared_ptr<FixedTimeSource> clock = std::make_shared<FixedTimeSource>(Instant(500.0));
};

} // namespace

TEST_F(LogindBoundaryProviderTest, SleepAndWakeBecomeBoundariesUnderADelayInhibitor) {
    LogindBoundaryProvider provider(clock, clientBus);
    auto boundaries = provider.boundaries();
    ASSERT_TRUE(waitUntil([&] { return logind->manager().heldInhibitors() == 1; }));
    EXPECT_EQ(logind->manager().inhibitCalls(),
              QStringList{"sleep|Marrowby|Recording when the computer goes to sleep|delay"});

    clock->set(Instant(600.0));
    logind->prepareForSleep(true);
    auto received = waitForBoundaries(boundaries, 1);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0], SystemBoundary::activitySuspended(GapReason::systemSleep, Instant(600)));
    EXPECT_TRUE(waitUntil([&] { return logind->manager().heldInhibitors() == 0; }))
        << "the sleep may proceed once the boundary is queued";

    clock->set(Instant(4200.0));
    logind->prepareForSleep(false);
    received = waitForBoundaries(boundaries, 1);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0],
              SystemBoundary::activityResumed(SystemResumeCause::systemWake, Instant(4200)));
    EXPECT_TRUE(waitUntil([&] { return logind->manager().heldInhibitors() == 1; }))
        << "the next sleep is delayed again";
}

TEST_F(LogindBoundaryProviderTest, SessionActiveChangesBecomeBoundariesOncePerChange) {
    LogindBoundaryProvider provider(clock, clientBus);
    auto boundaries = provider.boundaries();

    logind->setSessionActive(true); // unchanged: nothing
    logind->setSessionActive(false);
    logind->setSessionActive(true, /*announceValue=*/false);
    const auto received = waitForBoundaries(boundaries, 2);
    EXPECT_EQ(received,
              (QList<SystemBoundary>{
                  SystemBoundary::activitySuspended(GapReason::sessionInactive, Instant(500)),
                  SystemBoundary::activityResumed(SystemResumeCause::sessionActive, Instant(500)),
              }));
}

TEST_F(LogindBoundaryProviderTest, DroppingTheStreamReleasesTheInhibitorAndANewStreamStartsAfresh) {
    LogindBoundaryProvider provider(clock, clientBus);
    {
        auto boundaries = provider.boundaries();
        ASSERT_TRUE(waitUntil([&] { return logind->manager().heldInhibitors() == 1; }));
    }
    EXPECT_TRUE(waitUntil([&] { return logind->manager().heldInhibitors() == 0; }));

    auto again = provider.boundaries();
    logind->prepareForSleep(true);
    EXPECT_EQ(waitForBoundaries(again, 1).size(), 1);
}

TEST(LogindWithoutBus, StreamStaysSilentWithoutASystemBus) {
    const auto bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                   QStringLiteral("no-bus"));
    ASSERT_FALSE(bus.isConnected());
    LogindBoundaryProvider provider(std::make_shared<FixedTimeSource>(), bus);
    auto boundaries = provider.boundaries();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boundaries.takeBuffered().isEmpty());
    EXPECT_FALSE(boundaries.isFinished());
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}
