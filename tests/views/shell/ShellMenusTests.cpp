/*
 * Tests the tray menu and main-window menus against a real AppEnvironment built on fake services
 * and a fake clock stopped at nine in the morning, Berlin time. Timed pauses therefore resolve to
 * known instants. Each trigger that touches capture is followed by drain(), since capture state is
 * read only after that call. The tests check entry texts, shortcuts, enabled state and help text.
 * They also check that a rebuild replaces menus instead of stacking them, and that an availability
 * change keeps the same QAction objects while a text change yields new ones.
 */
#include "app/AppEnvironment.h"
#include "capture/CaptureCoordinator.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"
#include "shell/view/ApplicationMenus.h"
#include "shell/view/TrayMenu.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/TestCalendars.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace test;

class ShellMenusFixture : public ::testing::Test {
protected:
    // Pause lengths are checked against this instant: "1 Hour" must end at ten and "15 Minutes" at
    // a quarter past nine.
    std::shared_ptr<FakeCaptureClock> clock =
        std::make_shared<FakeCaptureClock>(instantAt("2026-05-04T09:00:00", "Europe/Berlin"));
    FakeEnvironmentServices fakes{clock};
    AppEnvironment environment{{true, true, QLocale()}, fakes.services()};

    // Events are pumped both before and after waiting for the coordinator's coordination point.
    // Work queued by a trigger reaches the coordinator, and its results reach the menus before the
    // test reads them.
    void drain() {
        pumpEvents();
        awaitTask(environment.capture().coordinator()->coordinationPoint());
        pumpEvents();
    }
    // Starts each test from a settled capture state.
    void SetUp() override { drain(); }
    // Waits for the coordinator's shutdown before the fixture's members are destroyed.
    void TearDown() override { awaitTask(environment.capture().coordinator()->shutdown()); }

    // Returns the first action whose text matches exactly, or nullptr. Callers that dereference
    // the result straight away count on that text being present.
    static QAction* find(const QList<QAction*>& actions, const QString& text) {
        for (QAction* action : actions)
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(ShellMenusFixture, TheTrayMenuFollowsCaptureAndPausesThroughTheEnvironment) {
    int quits = 0;
    // Only the third callback is watched: triggering "Quit Marrowby" must call it exactly once.
    TrayMenu tray(environment.capture(), {[] {}, nullptr, [&] { ++quits; }});
    QStringList texts;
    // Separators are skipped so the list holds only labelled entries.
    for (QAction* action : tray.menu()->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    EXPECT_EQ(texts, (QStringList{"Capturing", "Open Review", "Pause",
                                  QString::fromUtf8("Settings\u2026"), "Quit Marrowby"}));
    EXPECT_FALSE(tray.menu()->actions().first()->isEnabled()); // the status line
    EXPECT_EQ(find(tray.menu()->actions(), "Open Review")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(tray.trayIcon()->toolTip(), "Capturing");

    QMenu* pause = find(tray.menu()->actions(), "Pause")->menu();
    ASSERT_TRUE(pause);
    QStringList lengths;
    for (QAction* action : pause->actions())
        lengths.append(action->text());
    EXPECT_EQ(lengths, (QStringList{"15 Minutes", "1 Hour", "Until Tomorrow", "Until I Resume"}));
    // On the fake clock, "1 Hour" pauses until ten o'clock.
    find(pause->actions(), "1 Hour")->trigger();
    drain();
    EXPECT_EQ(environment.capture().captureStatus().runtime,
              CaptureRuntimeState::paused(instantAt("2026-05-04T10:00:00", "Europe/Berlin")));
    EXPECT_EQ(tray.trayIcon()->toolTip(), environment.capture().menuBarStatusText());

    // After the rebuild and the deferred-delete flush, no direct child submenu is left. The old
    // Pause submenu has been deleted, and the paused menu offers a plain "Resume" entry instead.
    tray.rebuild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tray.menu()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 0);
    QAction* resume = find(tray.menu()->actions(), "Resume");
    ASSERT_TRUE(resume);
    resume->trigger();
    drain();
    EXPECT_EQ(environment.capture().captureStatus().runtime, CaptureRuntimeState::active());

    find(tray.menu()->actions(), "Quit Marrowby")->trigger();
    EXPECT_EQ(quits, 1);
}

TEST_F(ShellMenusFixture, TheMainWindowMenusCarryEveryCommandWithItsShortcut) {
    QMainWindow window;
    QList<ApplicationCommand> ran;
    ApplicationMenus menus(window, environment.capture(), environment.timeSource(),
                           [&](ApplicationCommand command, auto) { ran.append(command); });
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{"Marrowby", "Edit", "View", "Work", "Capture", "Help"}));

    EXPECT_EQ(menus.action(ApplicationCommand::quit)->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(menus.action(ApplicationCommand::settings)->shortcut(), QKeySequence("Ctrl+,"));
    // Settings and update checks are shown but disabled. The update entry's tooltip says why.
    EXPECT_FALSE(menus.action(ApplicationCommand::settings)->isEnabled()); // no settings window
    EXPECT_FALSE(menus.action(ApplicationCommand::checkForUpdates)->isEnabled());
    EXPECT_FALSE(menus.action(ApplicationCommand::checkForUpdates)->toolTip().isEmpty());
    EXPECT_EQ(menus.action(ApplicationCommand::ignore)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
    EXPECT_FALSE(menus.action(ApplicationCommand::ignore)->isEnabled());

    // Ctrl+1 is bound once; the Keyboard Navigation entry only shows it.
    const QList<QAction*> review = menus.actions(ApplicationCommand::showReview);
    ASSERT_EQ(review.size(), 2);
    int bound = 0;
    for (QAction* action : review)
        bound += action->shortcut() == QKeySequence("Ctrl+1") ? 1 : 0;
    EXPECT_EQ(bound, 1);
    menus.action(ApplicationCommand::showRules)->trigger();
    EXPECT_EQ(ran, QList<ApplicationCommand>{ApplicationCommand::showRules});

    QAction* pauseOrResume = menus.action(ApplicationCommand::pauseOrResume);
    EXPECT_EQ(pauseOrResume->text(), "Pause");
    EXPECT_EQ(pauseOrResume->shortcut(), QKeySequence("Ctrl+Shift+P"));
    // Without a length, pauseOrResume pauses with no end. The same command then reads "Resume",
    // and the status line reports the open-ended pause.
    pauseOrResume->trigger();
    drain();
    EXPECT_EQ(environment.capture().captureStatus().runtime,
              CaptureRuntimeState::paused(std::nullopt));
    EXPECT_EQ(menus.action(ApplicationCommand::pauseOrResume)->text(), "Resume");
    EXPECT_EQ(menus.action(ApplicationCommand::captureStatusLine)->text(),
              "Paused until you resume");
    menus.action(ApplicationCommand::pauseOrResume)->trigger();
    drain();
    EXPECT_EQ(environment.capture().captureStatus().runtime, CaptureRuntimeState::active());

    // Rebuilding replaces the menus rather than piling them up.
    menus.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 6);

    // The pause lengths come from the rebuilt menus. "15 Minutes" on the fake clock ends at a
    // quarter past nine.
    for (QAction* length : menus.actions(ApplicationCommand::pauseFor))
        if (length->text() == "15 Minutes")
            length->trigger();
    drain();
    EXPECT_EQ(environment.capture().captureStatus().runtime,
              CaptureRuntimeState::paused(instantAt("2026-05-04T09:15:00", "Europe/Berlin")));
}

TEST_F(ShellMenusFixture, AChangeOfWhatCanRunKeepsTheMenusAndChangesOnlyTheirEntries) {
    QMainWindow window;
    ReviewModel model{calendarIn("Europe/Berlin")};
    ReviewWorkspace workspace{&model};
    // With a review workspace attached, entries such as find and nextDay follow whether the review
    // is on screen.
    ApplicationMenus menus(window, environment.capture(), environment.timeSource(), {}, &workspace);
    // Kept to compare identity: menus and actions must be the same objects after availability
    // changes.
    const QList<QAction*> shownMenus = window.menuBar()->actions();
    QAction* find = menus.action(ApplicationCommand::find);
    QAction* next = menus.action(ApplicationCommand::nextDay);
    ASSERT_TRUE(find && next);
    EXPECT_FALSE(find->isEnabled());
    // While find cannot run, its status tip holds help text and its tooltip repeats it.
    const QString help = find->statusTip();
    EXPECT_FALSE(help.isEmpty());
    EXPECT_EQ(find->toolTip(), help);

    // The review comes on screen and goes again: the same menus and entries, in their new state.
    for (const bool onScreen : {true, false}) {
        workspace.setReviewOnScreen(onScreen);
        EXPECT_EQ(window.menuBar()->actions(), shownMenus) << onScreen;
        EXPECT_EQ(menus.action(ApplicationCommand::find), find) << onScreen;
        for (QAction* action : {find, next}) {
            EXPECT_EQ(action->isEnabled(), onScreen) << action->text().toStdString();
            // Help only on what cannot run (a tooltip without one shows the entry's text).
            EXPECT_EQ(action->statusTip(), onScreen ? QString() : help);
            EXPECT_EQ(action->toolTip(), onScreen ? action->text() : help);
        }
        EXPECT_EQ(next->shortcut(), QKeySequence("Ctrl+]"));
    }

    // A new text is a new menu: pausing renames the Capture menu's entries.
    menus.action(ApplicationCommand::pauseOrResume)->trigger();
    drain();
    EXPECT_EQ(menus.action(ApplicationCommand::pauseOrResume)->text(), "Resume");
    EXPECT_NE(menus.action(ApplicationCommand::find), find);
    EXPECT_FALSE(menus.action(ApplicationCommand::find)->isEnabled());
    menus.action(ApplicationCommand::pauseOrResume)->trigger();
    drain();
}

} // namespace
} // namespace marrowby
