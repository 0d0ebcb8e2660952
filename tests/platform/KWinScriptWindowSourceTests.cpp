#include "PrivateDBus.h"

#include "platform/linux/kde/KWinScriptWindowSource.h"
#include "support/FakeKWinScripting.h"
#include "support/FixedTimeSource.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// The script's contract with Marrowby, checked against a fake KWin on a private bus: Marrowby
// loads and starts the script, and what the script sends becomes the frontmost application and
// its window title. (A real KWin is exercised by the end-to-end test where it can run.)
class KWinScriptWindowSourceTest : public PrivateBusTest {
protected:
    void SetUp() override {
        PrivateBusTest::SetUp();
        if (IsSkipped())
            return;
        kwinBus = connectAs("fake-kwin-");
        clientBus = connectAs("marrowby-");
        ASSERT_TRUE(kwinBus.isConnected() && clientBus.isConnected());
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("applications"));
        QFile entry(folder.filePath(QStringLiteral("applications/org.kde.kate.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Kate\nExec=kate\n");
        entry.close();
        resolver = std::make_shared<DesktopEntryResolver>(QStringList{folder.path()});
    }

    // Sends as the script would and waits for the answer; true when it was accepted.
    static bool report(FakeKWin& kwin, const QString& method, const QStringList& arguments) {
        QDBusPendingCall pending = kwin.scriptCalls(method, arguments);
        waitUntil([&] { return pending.isFinished(); });
        return pending.isFinished() && !pending.isError();
    }

    QDBusConnection kwinBus{QString()};
    QDBusConnection clientBus{QString()};
    QTemporaryDir folder;
    std::shared_ptr<DesktopEntryResolver> resolver;
    std::shared_ptr<FixedTimeSource> clock = std::make_shared<FixedTimeSource>(Instant(800.0));
};

} // namespace

TEST_F(KWinScriptWindowSourceTest, TheLoadedScriptsReportsBecomeApplicationsAndTitles) {
    FakeKWin kwin(kwinBus);
    ASSERT_TRUE(kwin.isRegistered());
    auto tracker = std::make_shared<ActiveWindowTracker>();
    auto source = std::make_shared<KWinScriptWindowSource>(tracker, clientBus, folder.path());
    auto probe = std::make_unique<KWinAccessibilityTrustProbe>(source);
    TrackedFrontmostProvider frontmost(tracker, resolver, clock);
    TrackedWindowTitleReader titles(tracker, resolver);

    EXPECT_FALSE(frontmost.currentSnapshot()) << "nothing is known before the script reports";
    ASSERT_TRUE(probe->isTrusted());
    EXPECT_EQ(kwin.scripting().calls(),
              (QStringList{"unloadScript|dev.tamberwick.marrowby.activewindow",
                           "loadScript|dev.tamberwick.marrowby.activewindow", "start"}));
    const QString script = kwin.scripting().startedScript();
    EXPECT_TRUE(script.contains(clientBus.baseService())) << "reports go to this process only";
    EXPECT_TRUE(script.contains(QStringLiteral("workspace.windowActivated || "
                                               "workspace.clientActivated")));

    auto activations = frontmost.activations();
    // Kate, found through its desktop file; a caption change of the same window, then a
    // terminal without a desktop entry, known by its resource class.
    ASSERT_TRUE(report(kwin, QStringLiteral("WindowActivated"),
                       {"kate", "kate", "org.kde.kate", "notes.txt — Kate", "4242"}));
    ASSERT_TRUE(report(kwin, QStringLiteral("WindowActivated"),
                       {"kate", "kate", "org.kde.kate", "plan.md — Kate", "4242"}));
    ASSERT_TRUE(report(kwin, QStringLiteral("WindowActivated"),
                       {"Betaterm", "betaterm", "", "Build log", "5151"}));

    QList<FrontmostApplicationSnapshot> seen;
    waitUntil([&] {
        seen += activations.takeBuffered();
        return seen.size() >= 2;
    });
    ASSERT_EQ(seen.size(), 2) << "a caption change is not an activation";
    EXPECT_EQ(seen[0].identity.bundleIdentifier, QStringLiteral("org.kde.kate"));
    EXPECT_EQ(seen[0].identity.displayName, QStringLiteral("Kate"));
    EXPECT_EQ(seen[0].processIdentifier, 4242);
    EXPECT_EQ(seen[0].observedAt, Instant(800.0));
    EXPECT_EQ(seen[1].identity.bundleIdentifier, QStringLiteral("Betaterm"));
    EXPECT_EQ(seen[1].processIdentifier, 5151);

    // A window announced before its client named it is reported again when its title arrives.
    ASSERT_TRUE(report(kwin, QStringLiteral("WindowActivated"),
                       {"Gammaedit", "gammaedit", "", "", "6161"}));
    ASSERT_TRUE(report(kwin, QStringLiteral("WindowActivated"),
                       {"Gammaedit", "gammaedit", "", "Draft", "6161"}));
    ASSERT_TRUE(report(kwin, QStringLiteral("WindowActivated"),
                       {"Gammaedit", "gammaedit", "", "Draft 2", "6161"}));
    waitUntil([&] {
        seen += activations.takeBuffered();
        return seen.size() >= 4;
    });
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[2].identity.bundleIdentifier, QStringLiteral("Gammaedit"));
    EXPECT_EQ(seen[3], seen[2]);
    ASSERT_TRUE(report(kwin, QStringLiteral("WindowActivated"),
                       {"Betaterm", "betaterm", "", "Build log", "5151"}));

    auto read = [&](std::int32_t pid) {
        std::optional<FocusedWindowReading> reading;
        auto task = [&]() -> QCoro::Task<> {
            reading = co_await titles.focusedWindow({{}, pid, {}}, 2.0f);
        };
        auto running = task();
        waitUntil([&] { return reading.has_value(); });
        return reading.value_or(FocusedWindowReading::cannotComplete());
    };
    EXPECT_EQ(read(5151), FocusedWindowReading::window(QStringLiteral("Build log"), std::nullopt));
    EXPECT_EQ(read(4242).kind, FocusedWindowReading::Kind::unavailable)
        << "another process's window is not read";

    ASSERT_TRUE(report(kwin, QStringLiteral("NoActiveWindow"), {}));
    EXPECT_FALSE(frontmost.currentSnapshot());

    // Asking again while KWin still runs the script loads nothing twice.
    EXPECT_TRUE(probe->isTrusted());
    EXPECT_EQ(kwin.scripting().calls().count(QStringLiteral("start")), 1);
    probe.reset();
    source.reset();
    EXPECT_TRUE(kwin.scripting().calls().endsWith(
        QStringLiteral("unloadScript|dev.tamberwick.marrowby.activewindow")))
        << "the script goes with Marrowby";
    activations.takeBuffered();
    EXPECT_TRUE(waitUntil([&] { return activations.isFinished(); })) << "the stream ends with it";
}

TEST_F(KWinScriptWindowSourceTest, OnlyKWinMayReportWindows) {
    FakeKWin kwin(kwinBus);
    auto tracker = std::make_shared<ActiveWindowTracker>();
    KWinScriptWindowSource source(tracker, clientBus, folder.path());
    ASSERT_TRUE(source.ensureLoaded());

    QDBusConnection other = connectAs("other-client-");
    QDBusMessage forged = QDBusMessage::createMethodCall(
        clientBus.baseService(), KWinScriptWindowSource::kObjectPath,
        KWinScriptWindowSource::kInterface, QStringLiteral("WindowActivated"));
    forged << QStringLiteral("Evil") << QStringLiteral("evil") << QString()
           << QStringLiteral("Forged title") << QStringLiteral("1");
    QDBusPendingCall pending = other.asyncCall(forged, 5000);
    waitUntil([&] { return pending.isFinished(); });
    EXPECT_TRUE(pending.isError());
    EXPECT_EQ(pending.error().type(), QDBusError::AccessDenied);
    EXPECT_FALSE(tracker->active());
}

TEST_F(KWinScriptWindowSourceTest, WithoutKWinTitlesCannotBeRead) {
    auto tracker = std::make_shared<ActiveWindowTracker>();
    auto source = std::make_shared<KWinScriptWindowSource>(tracker, clientBus, folder.path());
    KWinAccessibilityTrustProbe probe(source);
    EXPECT_FALSE(probe.isTrusted());
    EXPECT_FALSE(tracker->isLive());
    // KWin appears later: checking again loads the script.
    FakeKWin kwin(kwinBus);
    EXPECT_TRUE(probe.isTrusted());
}

TEST(KWinScriptText, NamesOnlyValidBusNamesAndPaths) {
    EXPECT_FALSE(KWinScriptWindowSource::scriptText(QStringLiteral(":1.42"),
                                                    KWinScriptWindowSource::kObjectPath)
                     .isEmpty());
    EXPECT_TRUE(KWinScriptWindowSource::scriptText(QStringLiteral(":1.42\"; evil(); \""),
                                                   KWinScriptWindowSource::kObjectPath)
                    .isEmpty());
    EXPECT_TRUE(
        KWinScriptWindowSource::scriptText(QStringLiteral(":1.42"), QStringLiteral("/a/../b"))
            .isEmpty());
}
