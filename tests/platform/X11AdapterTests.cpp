#include "XvfbDisplay.h"

#include "platform/linux/x11/X11AccessibilityTrustProbe.h"
#include "platform/linux/x11/X11ActiveWindowRecord.h"
#include "platform/linux/x11/X11FrontmostProvider.h"
#include "platform/linux/x11/X11IdleProvider.h"
#include "platform/linux/x11/X11WindowTitleReader.h"
#include "support/FixedTimeSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// A display name no server listens on.
const QString kMissingDisplay = QStringLiteral(":4093");

class X11AdapterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new XvfbDisplay(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        if (!server->isRunning())
            GTEST_SKIP() << "X11 adapter tests need Xvfb: " << server->failure().toStdString();
        desktop = std::make_unique<TestDesktop>(server->name());
        ASSERT_TRUE(desktop->isValid());
        desktop->advertiseActiveWindow(true);
        desktop->activate(XCB_WINDOW_NONE);

        ASSERT_TRUE(dataDir.isValid());
        QDir().mkpath(dataDir.path() + "/applications");
        QFile file(dataDir.path() + "/applications/org.example.Editor.desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Example Editor\n"
                   "StartupWMClass=ExampleEditor\n");
        file.close();
        resolver = std::make_shared<DesktopEntryResolver>(QStringList{dataDir.path()});
    }

    FocusedWindowReading read(X11WindowTitleReader& reader,
                              FrontmostApplicationSnapshot application, float timeout = 2.0f) {
        return QCoro::waitFor(reader.focusedWindow(application, timeout));
    }
    FocusedWindowReading read(X11WindowTitleReader& reader, std::int32_t pid,
                              float timeout = 2.0f) {
        return read(reader, FrontmostApplicationSnapshot{{}, pid, {}}, timeout);
    }

    // Runs the event loop until the stream has `count` snapshots or 5 s have passed.
    static QList<FrontmostApplicationSnapshot>
    waitForSnapshots(AsyncStream<FrontmostApplicationSnapshot>& stream, qsizetype count) {
        QList<FrontmostApplicationSnapshot> snapshots;
        QElapsedTimer timer;
        timer.start();
        while (snapshots.size() < count && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            snapshots += stream.takeBuffered();
        }
        return snapshots;
    }

    static inline XvfbDisplay* server = nullptr;
    std::unique_ptr<TestDesktop> desktop;
    QTemporaryDir dataDir;
    std::shared_ptr<DesktopEntryResolver> resolver;
    std::shared_ptr<FixedTimeSource> clock = std::make_shared<FixedTimeSource>(Instant(1000.0));
};

} // namespace

TEST_F(X11AdapterTest, AccessIsGrantedOnlyWithAWindowManagerThatPublishesTheActiveWindow) {
    X11AccessibilityTrustProbe probe(server->name());
    EXPECT_TRUE(probe.isTrusted());
    EXPECT_TRUE(probe.promptForTrust());
    desktop->advertiseActiveWindow(false);
    EXPECT_FALSE(probe.isTrusted());
    EXPECT_FALSE(X11AccessibilityTrustProbe(kMissingDisplay).isTrusted());
}

TEST_F(X11AdapterTest, ReaderGivesTheActiveWindowTitleOfTheAskedProcessOnly) {
    X11WindowTitleReader reader(resolver, server->name());
    const auto editor =
        desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Résumé — Editor");
    const auto legacy = desktop->createWindow();
    desktop->setCardinals(legacy, desktop->atom(X11Connection::Atom::netWmPid), XCB_ATOM_CARDINAL,
                          {5151});
    desktop->setText(legacy, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, QByteArray("Caf\xe9 legacy"));
    const auto untitled = desktop->createApplicationWindow(6161, "x", "X", "");
    xcb_delete_property(desktop->x().raw(), untitled,
                        desktop->atom(X11Connection::Atom::netWmName));
    desktop->sync();

    EXPECT_EQ(read(reader, 4242), FocusedWindowReading::unavailable()) << "no active window";

    desktop->activate(editor);
    EXPECT_EQ(read(reader, 4242), FocusedWindowReading::window("Résumé — Editor", std::nullopt));
    EXPECT_EQ(read(reader, 4243), FocusedWindowReading::unavailable()) << "another process";

    desktop->activate(legacy);
    EXPECT_EQ(read(reader, 5151), FocusedWindowReading::window("Café legacy", std::nullopt))
        << "WM_NAME in Latin-1 when _NET_WM_NAME is missing";

    desktop->activate(untitled);
    EXPECT_EQ(read(reader, 6161), FocusedWindowReading::unavailable()) << "no title at all";
}

TEST_F(X11AdapterTest, WindowsWithoutALocalProcessIdGiveTheirTitlesToTheirOwnApplicationOnly) {
    X11FrontmostProvider provider(resolver, clock, server->name());
    X11WindowTitleReader reader(resolver, server->name());
    // A classic X client: WM_CLASS and WM_NAME, no _NET_WM_PID.
    const auto classic = desktop->createWindow();
    desktop->setText(classic, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                     QByteArray("xmessage\0Xmessage\0", 18));
    desktop->setText(classic, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Gamma notice");
    // A window of another computer whose _NET_WM_PID happens to be a local process's.
    const auto remote = desktop->createApplicationWindow(4242, "tool", "RemoteTool", "Remote log");
    desktop->setText(remote, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, "elsewhere.example.org");
    const auto editor = desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Notes");
    desktop->setText(editor, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING,
                     X11Connection::localHostName().toLatin1());
    // Neither a process id nor a class: nothing tells its application apart from others.
    const auto nameless = desktop->createWindow();
    desktop->setText(nameless, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Nameless");
    desktop->sync();

    desktop->activate(classic);
    const auto classicApp = provider.currentSnapshot();
    ASSERT_TRUE(classicApp);
    EXPECT_EQ(classicApp->identity.bundleIdentifier, "Xmessage");
    EXPECT_EQ(classicApp->processIdentifier, 0);
    EXPECT_EQ(read(reader, *classicApp),
              FocusedWindowReading::window("Gamma notice", std::nullopt));
    desktop->setText(classic, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Gamma notice (2)");
    desktop->sync();
    EXPECT_EQ(read(reader, *classicApp),
              FocusedWindowReading::window("Gamma notice (2)", std::nullopt))
        << "a title change while the same window stays in front";

    desktop->activate(remote);
    const auto remoteApp = provider.currentSnapshot();
    ASSERT_TRUE(remoteApp);
    EXPECT_EQ(remoteApp->identity.bundleIdentifier, "RemoteTool");
    EXPECT_EQ(remoteApp->processIdentifier, 0) << "another host's process id is none of ours";
    EXPECT_EQ(read(reader, *remoteApp), FocusedWindowReading::window("Remote log", std::nullopt));
    EXPECT_EQ(read(reader, *classicApp), FocusedWindowReading::unavailable())
        << "another application without a process id";
    EXPECT_EQ(read(reader, 4242), FocusedWindowReading::unavailable())
        << "the local process with the remote window's id";

    desktop->activate(editor);
    EXPECT_EQ(provider.currentSnapshot()->processIdentifier, 4242) << "this computer's client";
    EXPECT_EQ(read(reader, 4242), FocusedWindowReading::window("Notes", std::nullopt));
    EXPECT_EQ(read(reader, *classicApp), FocusedWindowReading::unavailable())
        << "a window of a known process";

    desktop->activate(nameless);
    const auto namelessApp = provider.currentSnapshot();
    ASSERT_TRUE(namelessApp);
    EXPECT_EQ(namelessApp->processIdentifier, 0);
    EXPECT_EQ(read(reader, *namelessApp), FocusedWindowReading::unavailable());
}

TEST_F(X11AdapterTest, OneExchangeReadsEveryFactOfAWindowAndOfTheActiveWindow) {
    auto connection = X11Connection::open(server->name());
    ASSERT_TRUE(connection);
    const xcb_atom_t utf8 = desktop->atom(X11Connection::Atom::utf8String);
    const auto editor = desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Notes");
    const auto remote = desktop->createApplicationWindow(4242, "tool", "RemoteTool", "Remote log");
    desktop->setText(remote, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, "elsewhere.example.org");
    const auto classic = desktop->createWindow();
    desktop->setText(classic, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                     QByteArray("xmessage\0Xmessage\0", 18));
    desktop->setText(classic, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, QByteArray("Caf\xe9"));
    const auto dock = desktop->createApplicationWindow(99, "panel", "Panel", "");
    desktop->setCardinals(dock, desktop->atom(X11Connection::Atom::netWmWindowType), XCB_ATOM_ATOM,
                          {desktop->atom(X11Connection::Atom::netWmWindowTypeDock)});
    desktop->setText(dock, desktop->atom(X11Connection::Atom::gtkApplicationId), utf8,
                     "org.example.Panel");
    desktop->setText(dock, desktop->atom(X11Connection::Atom::kdeNetWmDesktopFile), utf8,
                     "org.example.panel");
    const auto gone = desktop->createWindow();
    xcb_destroy_window(desktop->x().raw(), gone);
    desktop->sync();

    const auto hints = [](QString instance, QString windowClass,
                          std::optional<QString> gtk = std::nullopt,
                          std::optional<QString> kde = std::nullopt) {
        WindowApplicationHints made;
        made.wmClassInstance = instance;
        made.wmClassClass = windowClass;
        made.gtkApplicationId = gtk;
        made.kdeDesktopFile = kde;
        return made;
    };
    struct Case {
        const char* name;
        xcb_window_t window;
        X11Connection::Status status;
        WindowApplicationHints hints;
        std::optional<std::uint32_t> pid;
        bool isBackgroundOnly;
        std::optional<QString> title;
    };
    const Case cases[] = {
        {"local client", editor, X11Connection::Status::ok, hints("editor", "ExampleEditor"), 4242,
         false, "Notes"},
        {"another host's client", remote, X11Connection::Status::ok, hints("tool", "RemoteTool"),
         std::nullopt, false, "Remote log"},
        {"classic client", classic, X11Connection::Status::ok, hints("xmessage", "Xmessage"),
         std::nullopt, false, "Café"},
        {"dock", dock, X11Connection::Status::ok,
         hints("panel", "Panel", "org.example.Panel", "org.example.panel"), 99, true, ""},
        {"destroyed window",
         gone,
         X11Connection::Status::failed,
         {},
         std::nullopt,
         false,
         std::nullopt},
    };
    const QDeadlineTimer deadline(2000);
    for (const Case& c : cases) {
        const auto facts = connection->windowFacts(c.window, deadline);
        const auto application = connection->windowApplication(c.window, deadline);
        const auto title = connection->windowTitle(c.window, deadline);
        EXPECT_EQ(facts.application.status, c.status) << c.name;
        EXPECT_EQ(facts.title.status, c.status) << c.name;
        EXPECT_EQ(application.status, c.status) << c.name;
        EXPECT_EQ(title.status, c.status) << c.name;
        if (c.status != X11Connection::Status::ok)
            continue;
        for (const auto& read : {facts.application.value, application.value}) {
            EXPECT_EQ(read.hints, c.hints) << c.name;
            EXPECT_EQ(read.processIdentifier, c.pid) << c.name;
            EXPECT_EQ(read.isBackgroundOnly, c.isBackgroundOnly) << c.name;
        }
        EXPECT_EQ(connection->windowProcessIdentifier(c.window, deadline).value, c.pid) << c.name;
        EXPECT_EQ(facts.title.value, c.title) << c.name;
        EXPECT_EQ(title.value, c.title) << c.name;
    }

    const auto state = [&] { return connection->activeWindowState(QDeadlineTimer(2000)); };
    desktop->activate(editor);
    EXPECT_TRUE(state().ok());
    EXPECT_TRUE(state().value.isPublished);
    EXPECT_EQ(state().value.window, editor);
    desktop->activate(XCB_WINDOW_NONE);
    EXPECT_EQ(state().value.window, xcb_window_t(XCB_WINDOW_NONE));
    desktop->advertiseActiveWindow(false);
    EXPECT_FALSE(state().value.isPublished);
    desktop->advertiseActiveWindow(true);

    // Replies that come after the deadline are dropped: the next exchange reads its own.
    desktop->grabServer();
    const auto late = connection->windowFacts(editor, QDeadlineTimer(200));
    EXPECT_EQ(late.application.status, X11Connection::Status::timedOut);
    EXPECT_EQ(late.title.status, X11Connection::Status::timedOut);
    desktop->ungrabServer();
    const auto next = connection->windowFacts(classic, QDeadlineTimer(2000));
    ASSERT_TRUE(next.application.ok());
    EXPECT_EQ(next.application.value.hints.wmClassClass, "Xmessage");
    EXPECT_EQ(next.title.value, "Café");
}

TEST_F(X11AdapterTest, AnotherConnectionFollowsTheRootOnlyOnTheSameServerWithItsChangesSelected) {
    auto own = X11Connection::open(server->name());
    ASSERT_TRUE(own);
    const auto selectRootChanges = [](X11Connection& connection) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection.raw(), connection.root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection.raw());
    };
    auto selecting = X11Connection::open(server->name());
    auto plain = X11Connection::open(server->name());
    ASSERT_TRUE(selecting && plain);
    selectRootChanges(*selecting);
    XvfbDisplay otherServer;
    auto elsewhere = otherServer.isRunning() ? X11Connection::open(otherServer.name()) : nullptr;
    if (elsewhere)
        selectRootChanges(*elsewhere);
    const auto rootChildren = [&] {
        auto* tree =
            xcb_query_tree_reply(own->raw(), xcb_query_tree(own->raw(), own->root()), nullptr);
        const int count = tree ? xcb_query_tree_children_length(tree) : -1;
        std::free(tree);
        return count;
    };
    const int childrenBefore = rootChildren();

    struct Case {
        const char* name;
        xcb_connection_t* other;
        bool follows;
    };
    const Case cases[] = {
        {"same server, root changes selected", selecting->raw(), true},
        {"same server, nothing selected", plain->raw(), false},
        {"another server with the same root", elsewhere ? elsewhere->raw() : nullptr, false},
        {"no connection", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(own->otherSeesRootPropertyChanges(c.other, QDeadlineTimer(2000)), c.follows);
    }
    EXPECT_EQ(rootChildren(), childrenBefore) << "the probe window is gone again";

    // A server that does not answer in time gives no, within the deadline.
    desktop->grabServer();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(own->otherSeesRootPropertyChanges(selecting->raw(), QDeadlineTimer(200)));
    EXPECT_LT(timer.elapsed(), 1500);
    desktop->ungrabServer();
    EXPECT_TRUE(own->otherSeesRootPropertyChanges(selecting->raw(), QDeadlineTimer(2000)));
    EXPECT_EQ(rootChildren(), childrenBefore);
}

TEST(X11ClientMachine, NamesThisComputerOnlyForItsOwnNames) {
    struct Case {
        const char* clientMachine;
        const char* hostName;
        bool thisComputer;
    };
    const Case cases[] = {
        {"box", "box", true},
        {"BOX", "box", true},
        {"box.example.org", "box", true},
        {"box", "box.example.org", true},
        {"localhost", "box", true},
        {"", "box", true},
        {"other", "box", false},
        {"box.example.org", "box.example.com", false},
        {"boxer", "box", false},
        {"other.example.org", "box", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(X11Connection::namesThisComputer(QString::fromLatin1(c.clientMachine),
                                                   QString::fromLatin1(c.hostName)),
                  c.thisComputer)
            << c.clientMachine << " on " << c.hostName;
}

TEST_F(X11AdapterTest, ReaderReportsMissingAccessAndServersThatDoNotAnswer) {
    X11WindowTitleReader reader(resolver, server->name());
    const auto editor = desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Doc");
    desktop->activate(editor);

    desktop->advertiseActiveWindow(false);
    EXPECT_EQ(read(reader, 4242), FocusedWindowReading::apiDisabled());
    desktop->advertiseActiveWindow(true);

    // While another client holds the server, no request of the reader is answered.
    desktop->grabServer();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(read(reader, 4242, 0.3f), FocusedWindowReading::cannotComplete());
    EXPECT_LT(timer.elapsed(), 2000);
    desktop->ungrabServer();
    EXPECT_EQ(read(reader, 4242), FocusedWindowReading::window("Doc", std::nullopt))
        << "the reader recovers once the server answers again";

    X11WindowTitleReader nowhere(resolver, kMissingDisplay);
    EXPECT_EQ(read(nowhere, 4242), FocusedWindowReading::apiDisabled());
}

TEST_F(X11AdapterTest, SnapshotIdentifiesTheActiveApplicationThroughItsDesktopEntry) {
    X11FrontmostProvider provider(resolver, clock, server->name());
    EXPECT_EQ(provider.currentSnapshot(), std::nullopt) << "no active window";

    const auto editor = desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Doc");
    desktop->activate(editor);
    EXPECT_EQ(provider.currentSnapshot(),
              (FrontmostApplicationSnapshot{
                  {"org.example.Editor", "Example Editor"}, 4242, Instant(1000.0)}));

    const auto terminal = desktop->createApplicationWindow(777, "xterm", "XTerm", "~");
    desktop->activate(terminal);
    EXPECT_EQ(provider.currentSnapshot(),
              (FrontmostApplicationSnapshot{{"XTerm", "XTerm"}, 777, Instant(1000.0)}))
        << "without a desktop entry the window class identifies the application";

    const auto panel = desktop->createApplicationWindow(99, "panel", "Panel", "");
    desktop->setCardinals(panel, desktop->atom(X11Connection::Atom::netWmWindowType), XCB_ATOM_ATOM,
                          {desktop->atom(X11Connection::Atom::netWmWindowTypeDock)});
    desktop->activate(panel);
    EXPECT_EQ(provider.currentSnapshot(), std::nullopt) << "a dock is background-only";
}

TEST_F(X11AdapterTest, ActivationsArriveWhenTheFrontmostApplicationChangesWithTheirTitles) {
    X11FrontmostProvider provider(resolver, clock, server->name());
    X11WindowTitleReader reader(resolver, server->name());
    const auto editor = desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Notes");
    const auto editorSecond =
        desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Other notes");
    const auto terminal = desktop->createApplicationWindow(777, "xterm", "XTerm", "make test");
    desktop->activate(editor);

    auto activations = provider.activations();
    clock->set(Instant(2000.0));
    desktop->activate(terminal);
    auto snapshots = waitForSnapshots(activations, 1);
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots[0],
              (FrontmostApplicationSnapshot{{"XTerm", "XTerm"}, 777, Instant(2000.0)}));
    EXPECT_EQ(read(reader, snapshots[0].processIdentifier),
              FocusedWindowReading::window("make test", std::nullopt));

    clock->set(Instant(3000.0));
    desktop->activate(editor);
    desktop->activate(editorSecond); // same application: no activation of its own
    EXPECT_EQ(read(reader, 4242), FocusedWindowReading::window("Other notes", std::nullopt));
    desktop->activate(terminal);
    snapshots = waitForSnapshots(activations, 2);
    ASSERT_EQ(snapshots.size(), 2);
    EXPECT_EQ(snapshots[0], (FrontmostApplicationSnapshot{
                                {"org.example.Editor", "Example Editor"}, 4242, Instant(3000.0)}));
    EXPECT_EQ(snapshots[1].identity.bundleIdentifier, "XTerm");
    EXPECT_FALSE(activations.isFinished());
}

TEST_F(X11AdapterTest, TheTitleReadForAnActivationIsTheOneReadWithIt) {
    auto record = std::make_shared<X11ActiveWindowRecord>();
    X11FrontmostProvider provider(resolver, clock, server->name(), record);
    X11WindowTitleReader reader(resolver, server->name(), record);
    const auto editor = desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Notes");
    const auto terminal = desktop->createApplicationWindow(777, "xterm", "XTerm", "make test");
    const auto classic = desktop->createWindow();
    desktop->setText(classic, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                     QByteArray("xmessage\0Xmessage\0", 18));
    desktop->setText(classic, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "Gamma notice");
    desktop->activate(editor);

    auto activations = provider.activations();
    clock->set(Instant(2000.0));
    desktop->activate(terminal);
    auto snapshots = waitForSnapshots(activations, 1);
    ASSERT_EQ(snapshots.size(), 1);
    const FrontmostApplicationSnapshot terminalApp = snapshots[0];
    // The window manager names the same window again (openbox does, on some switches): no
    // activation, and the activation's reading stays.
    clock->set(Instant(2001.0));
    desktop->activate(terminal);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(activations.takeBuffered().isEmpty());
    // The title changes between the activation and the read of its title.
    desktop->setText(terminal, desktop->atom(X11Connection::Atom::netWmName),
                     desktop->atom(X11Connection::Atom::utf8String), "make check");
    desktop->sync();
    EXPECT_EQ(read(reader, terminalApp), FocusedWindowReading::window("make test", std::nullopt))
        << "the title read with the activation";
    EXPECT_EQ(read(reader, terminalApp), FocusedWindowReading::window("make check", std::nullopt))
        << "a reading serves one read; the next asks the server";

    clock->set(Instant(3000.0));
    desktop->activate(classic);
    snapshots = waitForSnapshots(activations, 1);
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(read(reader, terminalApp), FocusedWindowReading::unavailable())
        << "an earlier snapshot is checked against the server";
    EXPECT_EQ(read(reader, snapshots[0]),
              FocusedWindowReading::window("Gamma notice", std::nullopt))
        << "an application without a process id, from the activation's reading";
}

TEST_F(X11AdapterTest, ActivationsFollowAWindowManagerThatStopsOrStartsPublishingTheActiveWindow) {
    auto record = std::make_shared<X11ActiveWindowRecord>();
    X11FrontmostProvider provider(resolver, clock, server->name(), record);
    X11WindowTitleReader reader(resolver, server->name(), record);
    const auto editor = desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Notes");
    const auto terminal = desktop->createApplicationWindow(777, "xterm", "XTerm", "make test");
    desktop->activate(editor);
    auto activations = provider.activations();

    const auto activate = [&](xcb_window_t window) {
        desktop->activate(window);
        const auto snapshots = waitForSnapshots(activations, 1);
        return snapshots.size() == 1 ? snapshots[0] : FrontmostApplicationSnapshot{};
    };
    const FrontmostApplicationSnapshot first = activate(terminal);
    ASSERT_EQ(first.processIdentifier, 777);
    EXPECT_EQ(read(reader, first), FocusedWindowReading::window("make test", std::nullopt));

    desktop->advertiseActiveWindow(false);
    const FrontmostApplicationSnapshot unpublished = activate(editor);
    ASSERT_EQ(unpublished.processIdentifier, 4242);
    EXPECT_EQ(read(reader, unpublished), FocusedWindowReading::apiDisabled())
        << "the activation's reading knows the window manager stopped publishing it";

    desktop->advertiseActiveWindow(true);
    const FrontmostApplicationSnapshot again = activate(terminal);
    ASSERT_EQ(again.processIdentifier, 777);
    EXPECT_EQ(read(reader, again), FocusedWindowReading::window("make test", std::nullopt));
}

// The browser reader keeps the page it found while the window in front stays the same, and the
// browser poll asks for the frontmost application every 3 s: the record must follow every
// change of the active window, also between windows of one application, answer for the server
// while it does, and know nothing once nobody follows them.
TEST_F(X11AdapterTest, TheRecordKnowsTheActiveWindowOnlyWhileActivationsAreFollowed) {
    auto record = std::make_shared<X11ActiveWindowRecord>();
    X11FrontmostProvider provider(resolver, clock, server->name(), record);
    const auto editor = desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Notes");
    const auto editorSecond =
        desktop->createApplicationWindow(4242, "editor", "ExampleEditor", "Other notes");
    const auto terminal = desktop->createApplicationWindow(777, "xterm", "XTerm", "make test");
    desktop->activate(editor);
    EXPECT_EQ(record->activeWindow(), std::nullopt) << "nobody follows the active window yet";

    auto activations = provider.activations();
    EXPECT_EQ(record->activeWindow(), std::optional(std::uint32_t(editor)));
    const auto becomes = [&](xcb_window_t window) {
        desktop->activate(window);
        QElapsedTimer timer;
        timer.start();
        while (record->activeWindow() != std::optional(std::uint32_t(window)) &&
               timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return record->activeWindow() == std::optional(std::uint32_t(window));
    };
    EXPECT_TRUE(becomes(editorSecond)) << "another window of the same application";
    EXPECT_TRUE(activations.takeBuffered().isEmpty());
    EXPECT_TRUE(becomes(terminal));
    // A server that answers nobody else (grabbed) cannot have answered this.
    xcb_grab_server(desktop->x().raw());
    desktop->sync();
    clock->set(Instant(5000.0));
    EXPECT_EQ(provider.currentSnapshot(),
              (FrontmostApplicationSnapshot{{"XTerm", "XTerm"}, 777, Instant(5000.0)}));
    xcb_ungrab_server(desktop->x().raw());
    desktop->sync();

    activations = AsyncStream<FrontmostApplicationSnapshot>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(record->activeWindow(), std::nullopt) << "the watcher has gone";
    desktop->activate(editor);
    const auto asked = provider.currentSnapshot();
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->processIdentifier, 4242) << "without the watcher the server is asked";
}

TEST(X11ActiveWindowRecord, AReadingServesOneReadOfItsOwnSnapshotWhileFresh) {
    const FrontmostApplicationSnapshot snapshot{{"XTerm", "XTerm"}, 777, Instant(2000.0)};
    X11ActiveWindowReading reading;
    reading.active = {true, 42};
    reading.facts.title = {X11Connection::Status::ok, QStringLiteral("make test")};

    X11ActiveWindowRecord record;
    EXPECT_EQ(record.take(snapshot), std::nullopt) << "nothing kept";
    record.keep(snapshot, reading);
    for (const FrontmostApplicationSnapshot& other :
         {FrontmostApplicationSnapshot{{"XTerm", "XTerm"}, 777, Instant(2001.0)},
          FrontmostApplicationSnapshot{{"XTerm", "XTerm"}, 778, Instant(2000.0)},
          FrontmostApplicationSnapshot{{"Other", "XTerm"}, 777, Instant(2000.0)}})
        EXPECT_EQ(record.take(other), std::nullopt) << "another snapshot";
    const auto taken = record.take(snapshot);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->active.window, 42u);
    EXPECT_EQ(taken->facts.title.value, QStringLiteral("make test"));
    EXPECT_EQ(record.take(snapshot), std::nullopt) << "taken once";

    X11ActiveWindowRecord brief(std::chrono::milliseconds(5));
    brief.keep(snapshot, reading);
    QThread::msleep(20);
    EXPECT_EQ(brief.take(snapshot), std::nullopt) << "no longer fresh";
}

TEST_F(X11AdapterTest, IdleTimeGrowsWithoutInputAndAwakeTimeAdvances) {
    X11IdleProvider idle(server->name());
    const double idleBefore = idle.secondsSinceLastInput();
    const double awakeBefore = idle.awakeSeconds();
    EXPECT_GE(idleBefore, 0.0);
    QThread::msleep(1100);
    EXPECT_GE(idle.secondsSinceLastInput(), idleBefore + 1.0);
    EXPECT_GE(idle.awakeSeconds(), awakeBefore + 1.0);
    EXPECT_FALSE(idle.isDisplayAsleep());
}

TEST(X11WithoutDisplay, ProvidersFailSoftWithoutAServer) {
    X11FrontmostProvider provider(std::make_shared<DesktopEntryResolver>(QStringList{}),
                                  std::make_shared<FixedTimeSource>(), kMissingDisplay);
    EXPECT_EQ(provider.currentSnapshot(), std::nullopt);
    auto activations = provider.activations();
    QCoreApplication::processEvents();
    EXPECT_TRUE(activations.takeBuffered().isEmpty());
    EXPECT_FALSE(activations.isFinished()) << "silent, not ended";

    X11IdleProvider idle(kMissingDisplay);
    EXPECT_EQ(idle.secondsSinceLastInput(), 0.0);
    EXPECT_FALSE(idle.isDisplayAsleep());
    EXPECT_GT(idle.awakeSeconds(), 0.0);
}

TEST(X11ServerLoss, ActivationsEndWhenTheDisplayGoesAwayAndReadsFailSoft) {
    auto display = std::make_unique<XvfbDisplay>();
    if (!display->isRunning())
        GTEST_SKIP() << "needs Xvfb: " << display->failure().toStdString();
    const QString name = display->name();
    {
        TestDesktop desktop(name);
        desktop.advertiseActiveWindow(true);
    }
    X11FrontmostProvider provider(std::make_shared<DesktopEntryResolver>(QStringList{}),
                                  std::make_shared<FixedTimeSource>(), name);
    X11WindowTitleReader reader(std::make_shared<DesktopEntryResolver>(QStringList{}), name);
    auto activations = provider.activations();
    EXPECT_EQ(QCoro::waitFor(reader.focusedWindow({{}, 1, {}}, 1.0f)),
              FocusedWindowReading::unavailable());

    display.reset();
    QElapsedTimer timer;
    timer.start();
    while (!activations.isFinished() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(activations.isFinished());
    EXPECT_EQ(provider.currentSnapshot(), std::nullopt);
    const auto reading = QCoro::waitFor(reader.focusedWindow({{}, 1, {}}, 1.0f));
    EXPECT_NE(reading.kind, FocusedWindowReading::Kind::window);
}
