#include "PrivateDBus.h"

#include "platform/linux/gnome/GnomeShellWindowSource.h"
#include "support/FakeGnomeShellExtension.h"
#include "support/FixedTimeSource.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// The extension's contract with Marrowby, checked against a fake extension on a private bus.
// (The real extension in a real GNOME Shell is exercised by the end-to-end test.)
class GnomeShellWindowSourceTest : public PrivateBusTest {
protected:
    void SetUp() override {
        PrivateBusTest::SetUp();
        if (IsSkipped())
            return;
        shellBus = connectAs("fake-shell-");
        clientBus = connectAs("marrowby-");
        otherBus = connectAs("impostor-");
        ASSERT_TRUE(shellBus.isConnected() && clientBus.isConnected() && otherBus.isConnected());
    }

    QDBusConnection shellBus{QString()};
    QDBusConnection clientBus{QString()};
    QDBusConnection otherBus{QString()};
};

} // namespace

TEST_F(GnomeShellWindowSourceTest, EachAnnouncedFocusBecomesTheTrackedWindow) {
    FakeGnomeShellExtension extension(shellBus);
    ASSERT_TRUE(extension.isRegistered());
    extension.object().setAnswer(
        FakeGnomeShellExtension::window(true, "org.gnome.TextEditor", "org.gnome.TextEditor",
                                        "org.gnome.TextEditor", "notes.txt", 4242));
    auto tracker = std::make_shared<ActiveWindowTracker>();
    auto source = std::make_shared<GnomeShellWindowSource>(tracker, clientBus);
    GnomeShellAccessibilityTrustProbe probe(source);

    ASSERT_TRUE(source->refresh(QDeadlineTimer(2000)));
    EXPECT_TRUE(probe.isTrusted());
    EXPECT_TRUE(tracker->isLive());
    ActiveWindow editor;
    editor.hints.waylandAppId = QStringLiteral("org.gnome.TextEditor");
    editor.hints.gtkApplicationId = QStringLiteral("org.gnome.TextEditor");
    editor.title = QStringLiteral("notes.txt");
    editor.processIdentifier = 4242;
    EXPECT_EQ(tracker->active(), editor);

    // An X11 window through XWayland is known by its WM_CLASS.
    extension.focus(
        FakeGnomeShellExtension::window(false, "XTerm", "xterm", "", "build log", 5151));
    ActiveWindow terminal;
    terminal.hints.wmClassClass = QStringLiteral("XTerm");
    terminal.hints.wmClassInstance = QStringLiteral("xterm");
    terminal.title = QStringLiteral("build log");
    terminal.processIdentifier = 5151;
    EXPECT_TRUE(waitUntil([&] { return tracker->active() == terminal; }));

    // No window has the focus (the overview, the lock screen).
    extension.focus({false, false, QString(), QString(), QString(), QString(), 0u});
    EXPECT_TRUE(waitUntil([&] { return !tracker->active().has_value(); }));
}

TEST_F(GnomeShellWindowSourceTest, OnlyTheExtensionsOwnSignalIsHeard) {
    FakeGnomeShellExtension extension(shellBus);
    ASSERT_TRUE(extension.isRegistered());
    auto tracker = std::make_shared<ActiveWindowTracker>();
    auto source = std::make_shared<GnomeShellWindowSource>(tracker, clientBus);
    ASSERT_TRUE(source->refresh(QDeadlineTimer(2000)));
    const int asked = extension.object().questions();

    // Another program on the bus sends the same signal: nobody asks the extension.
    FakeGnomeShellExtension::announce(otherBus);
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(extension.object().questions(), asked);

    FakeGnomeShellExtension::announce(shellBus);
    EXPECT_TRUE(waitUntil([&] { return extension.object().questions() == asked + 1; }));
}

TEST_F(GnomeShellWindowSourceTest, AccessFollowsTheExtensionRunning) {
    auto tracker = std::make_shared<ActiveWindowTracker>();
    auto source = std::make_shared<GnomeShellWindowSource>(tracker, clientBus);
    GnomeShellAccessibilityTrustProbe probe(source);
    EXPECT_FALSE(probe.isTrusted());
    EXPECT_FALSE(source->refresh(QDeadlineTimer(500)));

    auto extension = std::make_unique<FakeGnomeShellExtension>(shellBus);
    extension->object().setAnswer(
        FakeGnomeShellExtension::window(true, "betaterm", "betaterm", "", "Build", 77));
    ASSERT_TRUE(extension->isRegistered());
    EXPECT_TRUE(probe.isTrusted());
    // Its start is noticed without a signal of its own.
    EXPECT_TRUE(waitUntil([&] { return tracker->active().has_value(); }));

    extension.reset();
    EXPECT_FALSE(probe.isTrusted());
    EXPECT_TRUE(waitUntil([&] { return !tracker->isLive() && !tracker->active(); }));
}

TEST(GnomeShellWindowAnswer, AnAnswerOfAnotherShapeIsNoWindow) {
    const QVariantList shapes[] = {
        {},
        {true, true, QStringLiteral("a"), QString(), QString(), QStringLiteral("t")},
        {true, true, QStringLiteral("a"), QString(), QString(), QStringLiteral("t"), 7},
        {QStringLiteral("yes"), true, QStringLiteral("a"), QString(), QString(), QString(), 7u},
    };
    for (const QVariantList& answer : shapes) {
        bool wellFormed = true;
        EXPECT_FALSE(GnomeShellWindowSource::windowFromAnswer(answer, &wellFormed));
        EXPECT_FALSE(wellFormed);
    }
    bool wellFormed = false;
    const auto window = GnomeShellWindowSource::windowFromAnswer(
        {true, true, QStringLiteral(" "), QString(), QString(), QStringLiteral("t"), 0u},
        &wellFormed);
    ASSERT_TRUE(wellFormed && window);
    EXPECT_FALSE(window->hints.waylandAppId) << "a blank app id names nothing";
    EXPECT_EQ(window->processIdentifier, 0);
}

TEST(GnomeShellExtensionInstall, CopiesTheExtensionForTheRunningShellIntoTheUsersFolder) {
    // GNOME Shell 45 and later load extensions as modules; 43 and 44 as scripts.
    const struct {
        int shellVersion;
        QByteArray loadedAs;
        QString declares;
    } cases[] = {{43, "imports.gi", "43"},
                 {44, "imports.gi", "44"},
                 {46, "export default class", "46"},
                 {0, "export default class", "45"}};
    for (const auto& c : cases) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        GnomeShellExtensionInstaller installer(
            nullptr, home.filePath("extensions"), [&] { return c.shellVersion; }, QStringList());
        EXPECT_EQ(installer.state(), DesktopExtensionState::notInstalled);
        EXPECT_EQ(installer.install(), QString());
        EXPECT_EQ(installer.state(), DesktopExtensionState::installed);
        QFile metadata(QDir(installer.extensionFolder()).filePath("metadata.json"));
        ASSERT_TRUE(metadata.open(QIODevice::ReadOnly));
        const QJsonObject fields = QJsonDocument::fromJson(metadata.readAll()).object();
        EXPECT_EQ(fields.value("uuid").toString(), GnomeShellWindowSource::kExtensionUuid);
        EXPECT_TRUE(fields.value("shell-version").toArray().contains(c.declares)) << c.shellVersion;
        QFile script(QDir(installer.extensionFolder()).filePath("extension.js"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        const QByteArray text = script.readAll();
        EXPECT_TRUE(text.contains(c.loadedAs)) << c.shellVersion;
        EXPECT_TRUE(text.contains("dev.tamberwick.marrowby.FocusedWindow"));
        EXPECT_TRUE(text.contains("GetConnectionUnixUser")) << "it answers the session's user only";
    }
}

TEST(GnomeShellExtensionInstall, AFolderThatCannotBeMadeIsSaid) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A file where the folder should be.
    QFile blocker(home.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    GnomeShellExtensionInstaller blocked(
        nullptr, home.filePath("blocked"), [] { return 43; }, QStringList());
    EXPECT_TRUE(
        blocked.install().startsWith(QStringLiteral("The extension could not be installed")));
    EXPECT_EQ(blocked.state(), DesktopExtensionState::notInstalled);
}

TEST(GnomeShellExtensionInstall, ACopyInstalledForEveryUserCountsAndAUserCopyCanStillBeAdded) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString system = root.filePath("usr/share/gnome-shell/extensions");
    GnomeShellExtensionInstaller installer(
        nullptr, root.filePath("home/extensions"), [] { return 45; }, QStringList{system});
    EXPECT_EQ(installer.state(), DesktopExtensionState::notInstalled);
    // What the package installs: the extension's folder under the system's data folder.
    const QString packaged = QDir(system).filePath(GnomeShellWindowSource::kExtensionUuid);
    ASSERT_TRUE(QDir().mkpath(packaged));
    QFile metadata(QDir(packaged).filePath("metadata.json"));
    ASSERT_TRUE(metadata.open(QIODevice::WriteOnly));
    metadata.close();
    EXPECT_EQ(installer.state(), DesktopExtensionState::installed);

    EXPECT_EQ(installer.install(), QString());
    EXPECT_TRUE(QFile::exists(QDir(installer.extensionFolder()).filePath("extension.js")));
    EXPECT_EQ(installer.state(), DesktopExtensionState::installed);
}
