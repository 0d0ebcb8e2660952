/*
 * Checks that the sidebar capture line, the tray menu and the application menu's capture status
 * line all report held recording while the fake segment store refuses writes, and go back to
 * "Capturing" once saves succeed again. The fixture builds an AppEnvironment whose capture
 * repository is one shared fake store. switchTo then changes the frontmost application and waits
 * on the capture coordinator, so that a segment save is attempted. The QuitConfirmation tests
 * check three things: it quits at once when there is no warning, it otherwise shows a single
 * message box that quits only on "Quit Anyway", and it drops its question when the parent window
 * is deleted.
 */
#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "capture/CaptureCoordinator.h"
#include "shell/view/ApplicationMenus.h"
#include "shell/view/QuitConfirmation.h"
#include "shell/view/SidebarCaptureLine.h"
#include "shell/view/TrayMenu.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FakeSegmentRepository.h"
#include "support/TestCalendars.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace marrowby {
namespace {

using namespace test;

// The expected status text for a store failing with SQLITE_READONLY, shared by all three views and
// set up below through databaseCode.
const QString kHeld = QStringLiteral("Recording held: store cannot be written (read-only)");

// The shell's capture lines over a store that refuses writes until told to accept them.
class HeldRecordingViewsFixture : public ::testing::Test {
protected:
    std::shared_ptr<FakeCaptureClock> clock =
        std::make_shared<FakeCaptureClock>(instantAt("2026-05-04T09:00:00", "Europe/Berlin"));
    FakeEnvironmentServices fakes{clock};
    std::shared_ptr<FakeSegmentRepository> store = std::make_shared<FakeSegmentRepository>();
    std::unique_ptr<AppEnvironment> environment;
    const ApplicationIdentity editor{QStringLiteral("org.gnome.TextEditor"),
                                     QStringLiteral("Text Editor")};
    const ApplicationIdentity terminal{QStringLiteral("org.gnome.Terminal"),
                                       QStringLiteral("Terminal")};

    void SetUp() override {
        fakes.frontmost->current = FrontmostApplicationSnapshot{editor, 100, {}};
        AppEnvironment::Services services = fakes.services();
        // Every repository request returns the same shared store, so the test can flip failAlways
        // and later count what was saved.
        services.captureRepository = [this](auto) { return store; };
        environment = std::make_unique<AppEnvironment>(
            AppEnvironment::Configuration{true, true, QLocale()}, services);
        pumpEvents();
    }
    void TearDown() override {
        // Writes are accepted again before shutdown is awaited, so the coordinator does not shut
        // down against a refusing store.
        store->failAlways = false;
        awaitTask(environment->capture().coordinator()->shutdown());
    }
    // Advances the fake clock by 60 seconds so the outgoing application's segment has a length. It
    // pumps events so the activation is delivered, awaits the coordination point so capture has
    // acted on it, then pumps again so the views pick up the new state.
    void switchTo(const ApplicationIdentity& application, std::int32_t pid) {
        clock->advance(60);
        fakes.frontmost->activate(application, pid);
        pumpEvents();
        awaitTask(environment->capture().coordinator()->coordinationPoint());
        pumpEvents();
    }
};

TEST_F(HeldRecordingViewsFixture, SidebarTrayAndCaptureMenuSayRecordingIsHeldUntilASave) {
    AppNavigation navigation;
    SidebarCaptureLine line(environment->capture(), navigation, nullptr);
    TrayMenu tray(environment->capture(), {[] {}, nullptr, [] {}});
    QMainWindow window;
    ApplicationMenus menus(window, environment->capture(), environment->timeSource(), nullptr);
    // The tray menu is rebuilt before each read, because its first action's text is taken from the
    // freshly built menu; the three texts always come back in the order sidebar, tray, menu bar.
    auto shown = [&] {
        tray.rebuild();
        return QStringList{line.text(), tray.menu()->actions().first()->text(),
                           menus.action(ApplicationCommand::captureStatusLine)->text()};
    };
    EXPECT_EQ(shown(), QStringList(3, "Capturing"));

    store->failAlways = true;
    store->databaseCode = SQLITE_READONLY;
    // Leaving the editor ends its segment, and that segment's save is then refused with the
    // read-only code.
    switchTo(terminal, 200);
    EXPECT_EQ(shown(), QStringList(3, kHeld));
    EXPECT_TRUE(line.toolTip().startsWith(
        "Recording is held because the local store cannot be written: the store or its folder "
        "is read-only."));
    // The tray icon's tooltip must carry exactly the sidebar line's explanation, not a shorter
    // form.
    EXPECT_EQ(tray.trayIcon()->toolTip(), line.toolTip());

    store->failAlways = false;
    // With writes accepted again, the next switch must clear the held state on every view and
    // leave two segments saved in the store.
    switchTo(editor, 100);
    EXPECT_EQ(shown(), QStringList(3, "Capturing"));
    EXPECT_EQ(tray.trayIcon()->toolTip(), "Capturing");
    EXPECT_EQ(store->saved.size(), 2);
}

// Finds a message box button by its visible text; returns nullptr when no button matches or the
// match is not a QPushButton.
QPushButton* button(QMessageBox* box, const QString& text) {
    for (QAbstractButton* candidate : box->buttons())
        if (candidate->text() == text)
            return qobject_cast<QPushButton*>(candidate);
    return nullptr;
}

TEST(QuitConfirmationTests, AQuitThatWouldLoseActivityAsksAndQuitsOnlyOnQuitAnyway) {
    QWidget window;
    window.show();
    std::optional<QuitWarning> warning;
    int quits = 0;
    QuitConfirmation confirmation(
        {[&] { return warning; }, [&] { ++quits; }, [&]() -> QWidget* { return &window; }});

    confirmation.request(); // nothing at risk: quits at once without a question
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(confirmation.question());

    // From here on the warning callback reports something at risk, so each request has to ask
    // instead of quitting.
    warning = quitWarning({CaptureRuntimeState::active(), CapturePermissionState::granted,
                           CaptureSaveFailure::diskFull},
                          {9, 19});
    struct Case {
        const char* answer; // the button clicked; none: Escape
        int quits;
    };
    // Three answers are tried in turn: "Keep Running", Escape (a null answer), and "Quit Anyway";
    // only the last may quit.
    for (const Case c : {Case{"Keep Running", 0}, Case{nullptr, 0}, Case{"Quit Anyway", 1}}) {
        quits = 0;
        confirmation.request();
        // A QPointer, so the box's deletion after an answer shows up as null in the final check.
        QPointer<QMessageBox> box = confirmation.question();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->text(), warning->text);
        EXPECT_EQ(box->informativeText(), warning->informativeText);
        EXPECT_EQ(box->defaultButton(), button(box, "Keep Running"));
        confirmation.request(); // asked again: the same question, not a second one
        EXPECT_EQ(confirmation.question(), box);
        EXPECT_EQ(window.findChildren<QMessageBox*>().size(), 1);
        if (c.answer)
            button(box, c.answer)->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
        pumpEvents();
        // Runs pending deleteLater deletions, which processing events alone may leave queued, so
        // the box is really gone before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(quits, c.quits) << (c.answer ? c.answer : "Escape");
        EXPECT_FALSE(box); // taken down once answered
    }
}

TEST(QuitConfirmationTests, AQuestionTakenDownWithItsWindowQuitsNothing) {
    // Held through a QPointer so window.data() yields nullptr once deleted; the parent callback
    // then returns null instead of a dangling widget.
    QPointer<QWidget> window = new QWidget;
    window->show();
    int quits = 0;
    QuitConfirmation confirmation({[] {
                                       return quitWarning({CaptureRuntimeState::active(),
                                                           CapturePermissionState::granted,
                                                           CaptureSaveFailure::other},
                                                          {1, 5});
                                   },
                                   [&] { ++quits; }, [&]() -> QWidget* { return window.data(); }});
    confirmation.request();
    ASSERT_TRUE(confirmation.question());
    delete window.data(); // takes the question with it; the waiting quit must neither hang nor run
    pumpEvents();
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(confirmation.question());
    confirmation.request(); // a fresh question can be asked
    EXPECT_TRUE(confirmation.question());
}

} // namespace
} // namespace marrowby
