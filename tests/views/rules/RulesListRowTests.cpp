// The rules list's rows: the selection follows the highlighted row, what a row says to a screen
// reader and on hover, and the recovery view of a first load that failed.

#include "app/AppNavigation.h"
#include "app/rules/RulesModelFixture.h"
#include "design/LocalDataProblemView.h"
#include "rules/view/RuleListModel.h"
#include "rules/view/RuleRowDelegate.h"
#include "rules/view/RulesScreen.h"

#include <QAbstractButton>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace marrowby;
using namespace marrowby::rulestest;

namespace {

// Application identifier matched by the first rule in several tests; the conflict test also
// records work under it, so the rule and the work agree.
const QString kMail = QStringLiteral("org.example.mail");

// Builds a real RulesScreen over the fixture's model, so keys and clicks go through the same list
// view, delegate and dialogs a user meets.
class RulesListRowTest : public RulesModelTest {
protected:
    AppNavigation navigation;
    std::unique_ptr<RulesScreen> screen;

    // The model is loaded before the screen is built over it. The fixed size keeps row rectangles
    // the same from run to run, and waiting for the window to be exposed lets later key and mouse
    // events reach a drawn widget.
    void show() {
        load();
        screen = std::make_unique<RulesScreen>(model, navigation);
        screen->resize(1000, 640);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    // Awaits a fresh load of the model; called after an action that writes, so the assertions
    // after it see the reloaded rules.
    void settle() { test::awaitTask(model.load()); }
    // Gives -1 when the view has no current index, since an invalid QModelIndex reports row -1.
    int currentRow() const { return screen->list()->currentIndex().row(); }
    void key(Qt::Key key) { QTest::keyClick(screen->list(), key); }
    // Null while no question is open; tests assert it before reading or rejecting it.
    QMessageBox* dialog() { return screen->pendingDialog(); }
};

} // namespace

TEST_F(RulesListRowTest, KeyboardMovesTheModelSelectionWithTheHighlight) {
    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1),
          rule(id(2), 1, appMatch(QStringLiteral("b")), cat.c1, cat.p1),
          rule(id(3), 2, appMatch(QStringLiteral("c")), cat.c1, cat.p1)});
    show();
    screen->list()->setFocus();
    // Setting the selection in the model must move the view's highlight too; row 0 holds id(1)
    // because it was saved with priority 0.
    model.setSelectedRuleID(id(1));
    ASSERT_EQ(currentRow(), 0);

    // Each move: the highlighted row, the model's selection and the toolbar agree.
    const struct {
        Qt::Key key;
        int row;
        QUuid selected;
    } moves[] = {{Qt::Key_Down, 1, id(2)},
                 {Qt::Key_Down, 2, id(3)},
                 {Qt::Key_Home, 0, id(1)},
                 {Qt::Key_End, 2, id(3)},
                 {Qt::Key_Up, 1, id(2)}};
    // Each key starts from the row the previous one left: Down 0→1, Down 1→2, Home →0, End →2, Up
    // →1. At each step the model selection is id(row + 1), matching the saved priorities.
    for (const auto& move : moves) {
        key(move.key);
        EXPECT_EQ(currentRow(), move.row);
        EXPECT_EQ(model.selectedRuleID(), move.selected);
        // The toolbar follows the selection: Delete stays usable on every row reached by keyboard.
        EXPECT_TRUE(screen->deleteButton()->isEnabled());
    }

    // Space switches the highlighted rule off; after the reload the highlight stays on it.
    key(Qt::Key_Space);
    // Space starts a write to the store; awaiting a load makes the reload that follows it happen
    // before the checks.
    settle();
    // Polled, because the switched-off state only shows once the reloaded rules reach the model.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.rules()[1].isEnabled; }));
    EXPECT_EQ(model.selectedRuleID(), id(2));
    EXPECT_EQ(currentRow(), 1);
    // Only the highlighted rule changed; its neighbour above stays enabled.
    EXPECT_TRUE(model.rules()[0].isEnabled);

    // Delete asks about the rule the user is looking at.
    QTest::mouseClick(screen->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog());
    // The match text of the highlighted rule followed by a space, so the dialog must name that
    // rule and not another one whose match merely begins with b.
    EXPECT_TRUE(dialog()->informativeText().contains(QStringLiteral("using b ")));
    // Rejecting closes the question without deleting anything, so later tests in the fixture start
    // clean.
    dialog()->reject();
}

// New Rule puts the draft in the list as the highlighted row 0, above the stored rule.
TEST_F(RulesListRowTest, LeavingTheDraftByKeyboardAsksAndCancelKeepsTheHighlightOnIt) {
    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1)});
    show();
    QTest::mouseClick(screen->newRuleButton(), Qt::LeftButton);
    const QUuid draftID = model.draft()->id;
    screen->list()->setFocus();
    ASSERT_EQ(currentRow(), 0);

    // Down would move off the draft, so the screen asks first instead of moving.
    key(Qt::Key_Down);
    ASSERT_TRUE(dialog());
    dialog()->reject();
    // Polled, because after Cancel the highlight returns to the draft only once the view has been
    // told.
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentRow() == 0; }));
    // Cancel keeps both the draft and its selection; nothing was discarded.
    EXPECT_EQ(model.selectedRuleID(), draftID);
    EXPECT_TRUE(model.draft());
}

TEST_F(RulesListRowTest, RowsNameTheirCheckboxAndMarksAndExplainTheCheckbox) {
    // The recorded work is matched both by rule 1 (its application) and by rule 2 (its title).
    // Rule 1 has the higher place, so rule 2 loses the conflict.
    record({work(id(0x51), kMail, 0, 600, QStringLiteral("Invoice"))});
    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1),
          rule(id(2), 1, titleMatch(QStringLiteral("Invoice")), cat.c2, cat.p4)});
    show();
    RuleListModel* list = screen->listModel();
    const QModelIndex winner = list->index(0);
    const QModelIndex loser = list->index(1);
    ASSERT_TRUE(list->rowAt(1).isLoser);

    // A winner's accessible text is its summary alone; a loser's adds the conflict mark after a
    // comma.
    EXPECT_EQ(winner.data(Qt::AccessibleTextRole).toString(), list->rowAt(0).summary);
    EXPECT_EQ(loser.data(Qt::AccessibleTextRole).toString(),
              list->rowAt(1).summary + QStringLiteral(", Loses a conflict"));
    // The description explains the checkbox, the same on every row whether it wins or loses.
    for (const QModelIndex& index : {winner, loser})
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(),
                  QStringLiteral("Enabled: Turn this rule on or off"));

    // Hovering the checkbox explains it; the rest of the row shows the whole sentence.
    auto* delegate = qobject_cast<RuleRowDelegate*>(screen->list()->itemDelegate());
    ASSERT_TRUE(delegate);
    // Builds the style option the delegate would get for the losing row. HasCheckIndicator makes
    // the style lay out a check indicator, so subElementRect gives where the checkbox is drawn.
    QStyleOptionViewItem option;
    option.initFrom(screen->list());
    option.widget = screen->list();
    option.rect = screen->list()->visualRect(loser);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = screen->list()->style()->subElementRect(
        QStyle::SE_ItemViewItemCheckIndicator, &option, screen->list());
    EXPECT_EQ(delegate->helpTextAt(option, loser, check.center()),
              QStringLiteral("Turn this rule on or off"));
    // A point right of the row's centre, away from the check indicator, gets the row's full
    // summary instead of the checkbox help.
    EXPECT_EQ(delegate->helpTextAt(option, loser, option.rect.center() + QPoint(80, 0)),
              list->rowAt(1).summary);
}

TEST_F(RulesListRowTest, FailedFirstLoadShowsTheSharedRecoveryViewWhoseRetryReloads) {
    // Stores a client identifier that is not an identifier, so the model's first load fails and
    // sets problemMessage.
    raw.execute(QStringLiteral(
        "UPDATE ClientEntity SET id = 'not an identifier' WHERE name = 'Client two'"));
    show();
    ASSERT_TRUE(model.problemMessage());
    LocalDataProblemView* recovery = screen->recoveryView();
    ASSERT_TRUE(recovery);
    EXPECT_TRUE(recovery->isVisible());
    // The recovery view shows the model's own message, not a text of its own.
    EXPECT_EQ(recovery->message(), *model.problemMessage());
    EXPECT_TRUE(recovery->retryButton()->accessibleName().contains(QStringLiteral("retry")));
    int retries = 0;
    // Replacing the screen's retry callback with a counter shows that one click on the button
    // calls it exactly once.
    screen->onRetry = [&] { ++retries; };
    QTest::mouseClick(recovery->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}
