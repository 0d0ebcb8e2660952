/*
 * Tests reading a browser's page address over D-Bus against a private bus. One Desktop object
 * answers as the accessibility launcher and the registry on one connection, and another answers as
 * the browser on a second connection. Both run on a service thread, so the reader's blocking calls
 * from the test thread get answered. The registry hands out the private bus's own address, so the
 * accessibility bus and the session bus are the same bus. Each test gets a reader from reader(),
 * steers the desktop through its atomic fields or asLauncher, and checks what readDomainNow
 * returns and how often the switch was asked.
 */
#include "PrivateDBus.h"
#include "platform/linux/atspi/AtSpiBrowserContext.h"
#include "platform/linux/atspi/DBusAtSpiBus.h"
#include "support/FakeAtSpiBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace marrowby;

namespace {

// One object reference as it travels on the bus: a structure of a bus name and an object path,
// used for children and relation targets.
struct Reference {
    QString service;
    QDBusObjectPath path;
};
// A relation as GetRelationSet sends it: its type number and the references it points to,
// marshalled as one structure.
struct Relation {
    uint type = 0;
    QList<Reference> targets;
};

} // namespace

Q_DECLARE_METATYPE(Reference)
Q_DECLARE_METATYPE(Relation)

QDBusArgument& operator<<(QDBusArgument& argument, const Reference& reference) {
    // Fields are written and read in the same order, service then path; any other order would
    // misread the reply.
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Reference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const Relation& relation) {
    argument.beginStructure();
    argument << relation.type << relation.targets;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Relation& relation) {
    argument.beginStructure();
    argument >> relation.type >> relation.targets;
    argument.endStructure();
    return argument;
}

namespace {

// The browser's tree is three objects: the root, its one window (frame) and the page (document)
// inside that window.
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kFrame = QStringLiteral("/org/a11y/atspi/accessible/1");
const QString kDocument = QStringLiteral("/org/a11y/atspi/accessible/2");

// The bus launcher and the registry on one connection, a browser with one window and one page
// on another, answering from their own thread as separate processes would. The page can be
// made to hang: it then never answers.
class Desktop final : public QDBusVirtualObject {
public:
    // One class serves both roles: isRegistry chooses launcher and registry or browser, and
    // address is what GetAddress hands out.
    Desktop(QString address, bool isRegistry)
        : m_address(std::move(address)), m_isRegistry(isRegistry) {}

    QString introspect(const QString&) const override { return {}; }
    // Calls are matched by member name only, not by interface. Returning false for an unknown
    // member lets Qt send an error, while returning true without sending leaves the caller
    // waiting.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        QDBusMessage reply = message.createReply();
        if (m_isRegistry) {
            if (member == QLatin1String("GetAddress")) {
                reply << m_address;
            } else if (member == QLatin1String("Get")) {
                // Counted so that a test can tell whether the reader asked the launcher or
                // followed its announcements.
                ++switchAsked;
                reply << QVariant::fromValue(QDBusVariant(switchedOn.load()));
            } else if (member == QLatin1String("Set")) {
                // The launcher announces the change before it answers.
                announce(connection, true);
            } else if (member == QLatin1String("GetChildren")) {
                // The desktop lists a single application: the browser connection's unique name
                // with its root object, which SetUp fills in.
                reply << QVariant::fromValue(QList<Reference>{{browser, QDBusObjectPath(kRoot)}});
            } else {
                return false;
            }
            return connection.send(reply);
        }
        // The path chooses which object of the tree answers; paths other than root or frame have
        // no children, so the walk ends at the document.
        const QString path = message.path();
        if (member == QLatin1String("GetChildren")) {
            QList<Reference> children;
            if (path == kRoot)
                children = {{connection.baseService(), QDBusObjectPath(kFrame)}};
            else if (path == kFrame)
                children = {{connection.baseService(), QDBusObjectPath(kDocument)}};
            reply << QVariant::fromValue(children);
        } else if (member == QLatin1String("GetState")) {
            // Every object is showing, but only the window is active, so a reader looking for the
            // window in front finds the frame; the state goes out as two 32-bit words with the
            // second one empty.
            const uint showing = 1U << AtSpiState::showing;
            const uint active = path == kFrame ? 1U << AtSpiState::active : 0;
            reply << QVariant::fromValue(QList<uint>{showing | active, 0});
        } else if (member == QLatin1String("GetRelationSet")) {
            QList<Relation> relations;
            // Only the window has relations, one to the root and one to the document; every other
            // object answers an empty set.
            if (path == kFrame)
                relations = {{7, {{connection.baseService(), QDBusObjectPath(kRoot)}}},
                             {13, {{connection.baseService(), QDBusObjectPath(kDocument)}}}};
            reply << QVariant::fromValue(relations);
        } else if (member == QLatin1String("GetRole")) {
            reply << uint(path == kDocument ? AtSpiRole::documentWeb : AtSpiRole::frame);
        } else if (member == QLatin1String("GetAttributeValue")) {
            // A hanging page holds back only the address attribute, so the tree walk succeeds and
            // the read stalls at its last step.
            if (hangs)
                return true; // never answered
            // The host is in mixed case so the tests can check that it comes out as
            // reports.example.org; attributes other than DocURL answer an empty string.
            reply << (message.arguments().value(0).toString() == QLatin1String("DocURL")
                          ? QStringLiteral("https://Reports.Example.ORG/q3/draft?id=7")
                          : QString());
        } else {
            return false;
        }
        return connection.send(reply);
    }

    // Turns the switch as the desktop's setting does, telling whoever follows it.
    void announce(const QDBusConnection& connection, bool on) {
        // The flag changes before the signal goes out, so a reader that asks after seeing the
        // signal gets the same value.
        switchedOn = on;
        QDBusMessage changed = QDBusMessage::createSignal(
            QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.a11y.Status")
                << QVariantMap{{QStringLiteral("IsEnabled"), on}} << QStringList();
        connection.send(changed);
    }

    // The test thread reads and writes these while the service thread answers calls, hence
    // atomics.
    std::atomic_bool switchedOn = false;
    std::atomic_int switchAsked = 0;
    std::atomic_bool hangs = false;
    QString browser;

private:
    const QString m_address;
    const bool m_isRegistry;
};

class DBusAtSpiBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.isRunning())
            GTEST_SKIP() << "no private D-Bus: " << bus.failure().toStdString();
        // Without these registrations, replies holding lists of references and relations could not
        // be marshalled.
        qDBusRegisterMetaType<Reference>();
        qDBusRegisterMetaType<QList<Reference>>();
        qDBusRegisterMetaType<Relation>();
        qDBusRegisterMetaType<QList<Relation>>();
        thread.start();
        // Blocking until the lambda has run makes sure both connections and their names exist
        // before the test body reads.
        QMetaObject::invokeMethod(
            &holder,
            [this] {
                // Created on the service thread, so that their calls are answered there.
                desktop = new Desktop(bus.address(), true);
                browser = new Desktop(bus.address(), false);
                QDBusConnection registry =
                    QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-registry"));
                // Both well-known names are owned by one connection, so launcher and registry
                // answer from the same place.
                registry.registerService(QStringLiteral("org.a11y.Bus"));
                registry.registerService(QStringLiteral("org.a11y.atspi.Registry"));
                registry.registerVirtualObject(QStringLiteral("/"), desktop,
                                               QDBusConnection::SubPath);
                QDBusConnection page =
                    QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-browser"));
                page.registerVirtualObject(QStringLiteral("/"), browser, QDBusConnection::SubPath);
                desktop->browser = page.baseService();
            },
            Qt::BlockingQueuedConnection);
        // The test's own process is listed as a running firefox-esr, and both connections belong
        // to that process.
        processes->byIdentity.insert(QStringLiteral("firefox-esr"), {std::int64_t(::getpid())});
    }
    void TearDown() override {
        // A skip in SetUp leaves the thread unstarted and the objects uncreated, so there is
        // nothing to undo.
        if (!thread.isRunning())
            return;
        // Connections are dropped before the objects they route to are deleted, all on the thread
        // that created them.
        QMetaObject::invokeMethod(
            &holder,
            [this] {
                QDBusConnection::disconnectFromBus(QStringLiteral("test-registry"));
                QDBusConnection::disconnectFromBus(QStringLiteral("test-browser"));
                delete desktop;
                delete browser;
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    // Runs on the service thread, where the launcher's connection lives.
    template <typename Action> void asLauncher(Action action) {
        // Capturing by reference holds up because the call blocks until the action has finished.
        QMetaObject::invokeMethod(
            &holder, [&] { action(QDBusConnection(QStringLiteral("test-registry"))); },
            Qt::BlockingQueuedConnection);
    }
    // Runs the event loop, where the launcher's announcements arrive, until `condition` holds.
    template <typename Condition> static bool eventually(Condition condition) {
        const QDeadlineTimer bound(5000);
        while (!condition() && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    AtSpiBrowserContext reader() {
        // Each reader gets a connection under a new name, because connecting under a name already
        // in use hands back the earlier connection.
        static int serial = 0;
        auto session = QDBusConnection::connectToBus(
            bus.address(), QStringLiteral("test-session-%1").arg(++serial));
        return AtSpiBrowserContext(SupportedBrowser::all(), std::make_shared<DBusAtSpiBus>(session),
                                   processes);
    }

    test::PrivateDBus bus;
    QThread thread;
    QObject holder;
    Desktop* desktop = nullptr;
    Desktop* browser = nullptr;
    std::shared_ptr<test::FakeBrowserProcesses> processes =
        std::make_shared<test::FakeBrowserProcesses>();

public:
    DBusAtSpiBusTest() { holder.moveToThread(&thread); }
};

} // namespace

TEST_F(DBusAtSpiBusTest, ReadsThePageInFrontThroughTheLauncherAndTheRegistry) {
    AtSpiBrowserContext context = reader();
    // Before consent the switch is off, so the read reports nothing instead of failing.
    EXPECT_EQ(context.readDomainNow(QStringLiteral("firefox-esr")),
              BrowserDomainReading::notDetermined())
        << "accessibility is still switched off";
    // Consent turns the switch on through the launcher's Set, which announces the change before it
    // replies.
    EXPECT_EQ(context.automationConsentNow(QStringLiteral("firefox-esr"), true),
              AutomationConsent::granted);
    EXPECT_TRUE(desktop->switchedOn);
    EXPECT_EQ(context.readDomainNow(QStringLiteral("firefox-esr")),
              BrowserDomainReading::domain(
                  *BrowserDomain::fromHost(QStringLiteral("reports.example.org"))));
}

TEST_F(DBusAtSpiBusTest, AHungBrowserFailsTheReadAtItsDeadline) {
    desktop->switchedOn = true;
    browser->hangs = true;
    AtSpiBrowserContext context = reader();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(context.readDomainNow(QStringLiteral("firefox-esr")),
              BrowserDomainReading::failed(AtSpiBrowserContext::kTimedOut));
    // A margin of 150 ms over the reader's deadline allows for scheduling, yet fails a read that
    // waits well past the deadline.
    EXPECT_LT(timer.elapsed(), AtSpiBrowserContext::kDeadlineMilliseconds + 150);
}

TEST_F(DBusAtSpiBusTest, FollowsTheSwitchInsteadOfAskingAtEveryRead) {
    desktop->switchedOn = true;
    AtSpiBrowserContext context = reader();
    const BrowserDomainReading page = BrowserDomainReading::domain(
        *BrowserDomain::fromHost(QStringLiteral("reports.example.org")));
    const QString firefox = QStringLiteral("firefox-esr");
    EXPECT_EQ(context.readDomainNow(firefox), page);
    EXPECT_EQ(context.readDomainNow(firefox), page);
    // Two reads with one ask: the first answer is kept and then updated from the launcher's
    // announcements.
    EXPECT_EQ(desktop->switchAsked, 1) << "the switch is asked once, then followed";

    // Turned off in the desktop's settings: the next read stops, without asking.
    asLauncher([this](const QDBusConnection& launcher) { desktop->announce(launcher, false); });
    // Announcements arrive through the test thread's event loop, so the read is retried until the
    // change has taken effect.
    EXPECT_TRUE(eventually(
        [&] { return context.readDomainNow(firefox) == BrowserDomainReading::notDetermined(); }));
    asLauncher([this](const QDBusConnection& launcher) { desktop->announce(launcher, true); });
    EXPECT_TRUE(eventually([&] { return context.readDomainNow(firefox) == page; }));
    EXPECT_EQ(desktop->switchAsked, 1);

    // Another launcher takes over: what the last one said no longer holds. This one has
    // accessibility off and says nothing until asked.
    asLauncher([this](QDBusConnection launcher) {
        desktop->switchedOn = false;
        // Giving the name up and taking it again changes its ownership on the bus, which the
        // reader treats as a new launcher.
        launcher.unregisterService(QStringLiteral("org.a11y.Bus"));
        launcher.registerService(QStringLiteral("org.a11y.Bus"));
    });
    EXPECT_TRUE(eventually(
        [&] { return context.readDomainNow(firefox) == BrowserDomainReading::notDetermined(); }));
    // The check is at least two because the reader may ask the new launcher more than once before
    // this point.
    EXPECT_GE(desktop->switchAsked, 2);
}
