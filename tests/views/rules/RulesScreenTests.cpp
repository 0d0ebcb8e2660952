/*
 * Drives the rules screen through its widgets: the empty-state and New Rule buttons create a
 * draft, the inspector's condition fields save on Return or when focus leaves them, the list
 * reorders by drop data, by Alt+arrow keys or by the model, and deleting or leaving a draft asks
 * through the screen's pending message box. Each test saves rules into the fixture's store, calls
 * show() to load the model and build a 1000x640 screen, then acts as a user would. It calls
 * settle() before reading model.rules(), so the writes its action started are finished. clickRow,
 * press and titleField find widgets as a user would: by row rectangle, button text and condition
 * dimension.
 */
#include "app/AppNavigation.h"
#include "app/rules/RulesModelFixture.h"
#include "design/EmptyState.h"
#include "design/ProblemLine.h"
#include "rules/view/RuleConditionEditor.h"
#include "rules/view/RuleListModel.h"
#include "rules/view/RuleMatchesSheet.h"
#include "rules/view/RulesInspector.h"
#include "rules/view/RulesScreen.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace marrowby;
using namespace marrowby::rulestest;
using Dimension = RuleConditionRow::Dimension;

namespace {

// Application identifier used by several rules here; the delete dialog's text repeats it in the
// rule's summary.
const QString kMail = QStringLiteral("org.example.mail");

// Builds a real RulesScreen over the fixture's model; AppNavigation records where the screen asked
// to go.
class RulesScreenTest : public RulesModelTest {
protected:
    AppNavigation navigation;
    std::unique_ptr<RulesScreen> screen;

    // The model is loaded before the screen is built over it; the fixed size keeps row rectangles
    // stable and exposure lets mouse and key events land on a drawn window.
    void show() {
        load();
        screen = std::make_unique<RulesScreen>(model, navigation);
        screen->resize(1000, 640);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    // Clicks the viewport, where an item view takes its mouse events, at the row's centre moved 60
    // px to the right.
    void clickRow(int row) {
        QListView* list = screen->list();
        const QRect rect = list->visualRect(screen->listModel()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(60, 0));
    }
    // Waits until the rules model has finished every write started so far.
    void settle() { test::awaitTask(model.load()); }
    QMessageBox* dialog() { return screen->pendingDialog(); }
    // Finds the button by its visible text, as a user would; if no button has that text the test
    // fails with its name instead of clicking nothing.
    void press(QMessageBox* box, const QString& title) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == title) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    }
    // Searches the inspector's current condition fields for the window-title one and returns null
    // when the subject has none. Fields can be rebuilt after a save, so callers ask again instead
    // of keeping the pointer.
    QLineEdit* titleField() {
        for (RuleConditionField* field : screen->inspector()->conditionEditor()->fields()) {
            if (field->row().dimension == Dimension::windowTitle)
                return field->lineEdit();
        }
        return nullptr;
    }
};

} // namespace

TEST_F(RulesScreenTest, NewRuleDraftIsAddedWithReturnCommittingTheTypedTitle) {
    show();
    // With no rules at all the empty state offers New Rule, which creates the draft as the only
    // row.
    EXPECT_EQ(screen->emptyStateButton()->text(), QStringLiteral("New Rule"));
    QTest::mouseClick(screen->emptyStateButton(), Qt::LeftButton);
    ASSERT_TRUE(model.draft());
    ASSERT_EQ(screen->listModel()->rowCount(), 1);
    EXPECT_TRUE(screen->listModel()->rowAt(0).isDraft);
    QPushButton* add = screen->inspector()->addRuleButton();
    ASSERT_TRUE(add);
    // The Add Rule button stays off until some condition has a value, and its tooltip says what is
    // missing.
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(
        add->toolTip(),
        QStringLiteral("A rule needs at least one condition \u2014 give one of them a value"));
    // A draft can't be duplicated; only stored rules can.
    EXPECT_FALSE(screen->duplicateButton()->isEnabled());

    QLineEdit* field = titleField();
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Quarterly report"));
    EXPECT_FALSE(model.canCommitDraft());   // typing alone reports nothing
    QTest::keyClick(field, Qt::Key_Return); // commits the title, then adds the rule
    settle();
    EXPECT_FALSE(model.draft());
    ASSERT_EQ(model.rules().size(), 1);
    // The typed text became the rule's title condition once Return committed the field and added
    // the rule.
    EXPECT_EQ(model.rules()[0].match.titleContains(), QStringLiteral("Quarterly report"));
    EXPECT_EQ(screen->listModel()->rowCount(), 1);
    EXPECT_TRUE(screen->duplicateButton()->isEnabled()); // the new rule is selected
}

TEST_F(RulesScreenTest, StoredConditionIsSavedWhenTheFieldLosesFocus) {
    save({rule(id(1), 0, titleMatch(QStringLiteral("Budget")), cat.c1, cat.p1)});
    show();
    clickRow(0);
    // Clicking a stored rule puts it in the inspector as its subject.
    ASSERT_TRUE(screen->inspector()->showsSubject());
    QLineEdit* field = titleField();
    ASSERT_TRUE(field);
    field->setFocus();
    // Selecting all first makes the typed text replace the stored value instead of appending to
    // it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Forecast"));
    screen->searchField()->setFocus(); // focus leaves the condition
    settle();
    // Losing focus alone was enough to save the new value.
    EXPECT_EQ(model.rules()[0].match.titleContains(), QStringLiteral("Forecast"));

    // Clearing the only condition saves nothing; the stored value comes back.
    field = titleField();
    field->setFocus();
    field->clear();
    screen->searchField()->setFocus();
    settle();
    // A rule left with no condition value is not written; the stored title stays.
    EXPECT_EQ(model.rules()[0].match.titleContains(), QStringLiteral("Forecast"));
    // The field is filled again with the stored value instead of staying empty.
    EXPECT_EQ(titleField()->text(), QStringLiteral("Forecast"));
}

TEST_F(RulesScreenTest, TabGoesThroughTheInspectorInTheOrderItIsDrawn) {
    save({rule(id(1), 0, titleMatch(QStringLiteral("Budget")), cat.c1, cat.p1),
          rule(id(2), 1, appMatch(kMail), cat.c1, cat.p1)});
    show();
    // The second rule's conditions are built anew after the first rule's, as a user meets them.
    for (int row : {0, 1}) {
        // Tags any failure inside the loop with the row it happened on.
        SCOPED_TRACE(row);
        clickRow(row);
        ASSERT_TRUE(screen->inspector()->showsSubject());
        // Polled, because the condition fields for the newly selected rule are built and shown
        // after the click.
        ASSERT_TRUE(QTest::qWaitFor([this] {
            const auto fields = screen->inspector()->conditionEditor()->fields();
            return !fields.isEmpty() && fields.first()->isVisible();
        })) << "the conditions are shown";
        // Lays the rebuilt conditions out now, so their positions are the drawn ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* first = screen->inspector()->conditionEditor()->fields().first();
        first->findChild<QComboBox*>()->setFocus(Qt::TabFocusReason); // the top one, Dimension
        QWidget* previous = QApplication::focusWidget();
        // Focus must really be on the first field's Dimension picker before Tab order is measured
        // from it.
        ASSERT_TRUE(previous && first->isAncestorOf(previous));
        ASSERT_EQ(previous->accessibleName(), QStringLiteral("Dimension"));
        QStringList order;
        // At most 30 Tab presses. The walk stops when focus leaves the inspector, disappears or
        // stays put, so it ends even if focus cycles.
        for (int step = 0; step < 30; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || !screen->inspector()->isAncestorOf(now) || now == previous)
                break;
            // Both positions are mapped to inspector coordinates, so widgets in different layouts
            // can be compared.
            const QPoint was = previous->mapTo(screen->inspector(), QPoint());
            const QPoint is = now->mapTo(screen->inspector(), QPoint());
            order << QAccessible::queryAccessibleInterface(now)->text(QAccessible::Name);
            // Down the inspector, and left to right along a line.
            EXPECT_TRUE(is.y() > was.y() + previous->height() / 2 ||
                        (std::abs(is.y() - was.y()) <= previous->height() / 2 && is.x() > was.x()))
                << order.join(u", ").toStdString();
            previous = now;
        }
        // The Client picker must be among the widgets Tab reaches in the inspector.
        EXPECT_TRUE(order.contains(QStringLiteral("Client"))) << order.join(u", ").toStdString();
    }
}

TEST_F(RulesScreenTest, DropAndModelMoveReorderTheStoredRules) {
    save({rule(id(1), 0, appMatch(QStringLiteral("a")), cat.c1, cat.p1),
          rule(id(2), 1, appMatch(QStringLiteral("b")), cat.c1, cat.p1),
          rule(id(3), 2, appMatch(QStringLiteral("c")), cat.c1, cat.p1)});
    show();
    RuleListModel* list = screen->listModel();
    // Drag data for the first row, as the view would build it when that row is dragged.
    std::unique_ptr<QMimeData> dragged(list->mimeData({list->index(0)}));
    // Dropped below the last row: the first rule moves to the end. Nothing is dropped into the
    // view itself; the rows follow the store.
    EXPECT_FALSE(list->dropMimeData(dragged.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    // The move goes to the store; awaiting a load brings the new order into the rows: 2, 3, 1.
    settle();
    EXPECT_EQ(list->rowAt(0).id, id(2));
    EXPECT_EQ(list->rowAt(2).id, id(1));

    // Moves the rule at row 2 (id(1) after the drop) to row 0, giving 1, 2, 3 again; awaited
    // directly, so no settle is needed.
    test::awaitTask(model.moveRules({2}, 0));
    EXPECT_EQ(list->rowAt(0).id, id(1));

    // While a search filters the rows, nothing can be dragged.
    screen->searchField()->setFocus();
    QTest::keyClicks(screen->searchField(), QStringLiteral("using"));
    // A filtered list shows only some rows, so their places can't say where a rule belongs;
    // dragging is switched off.
    EXPECT_FALSE(list->flags(list->index(0)) & Qt::ItemIsDragEnabled);
    // Drops are refused too, even with drag data made before the filter.
    EXPECT_FALSE(list->canDropMimeData(dragged.get(), Qt::MoveAction, 0, 0, QModelIndex()));
}

TEST_F(RulesScreenTest, AltArrowsMoveTheSelectedRuleWhileTheListHasTheFocus) {
    save({rule(id(1), 0, appMatch(QStringLiteral("a")), cat.c1, cat.p1),
          rule(id(2), 1, appMatch(QStringLiteral("b")), cat.c1, cat.p1),
          rule(id(3), 2, appMatch(QStringLiteral("c")), cat.c1, cat.p1)});
    show();
    QAction* up = screen->moveUpAction();
    QAction* down = screen->moveDownAction();
    // With no selection both move actions are off; the tooltip tells how to enable them.
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(up->toolTip(), QStringLiteral("Select a rule in the list to move it"));
    clickRow(0);
    QListView* list = screen->list();
    list->setFocus();
    EXPECT_FALSE(up->isEnabled());
    // The first rule can't move up; the tooltip now gives that reason instead.
    EXPECT_EQ(up->toolTip(), QStringLiteral("The selected rule is already the first"));
    EXPECT_EQ(down->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Down));

    // Two moves, each awaited before the next so it starts from the stored order: a,b,c becomes
    // b,a,c, then b,c,a, leaving id(1) at row 2.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    settle();
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    settle();
    RuleListModel* rows = screen->listModel();
    EXPECT_EQ(rows->rowAt(2).id, id(1));
    EXPECT_EQ(model.selectedRuleID(), id(1)); // the moved rule stays selected
    // At the bottom, moving down is off.
    EXPECT_FALSE(down->isEnabled());
    // b,c,a becomes b,a,c: id(1) back at row 1.
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    settle();
    EXPECT_EQ(rows->rowAt(1).id, id(1));

    // The keys belong to the list: in the search field they are the field's own.
    screen->searchField()->setFocus();
    // Alt+Up goes to the search field, so the order stays b,a,c.
    QTest::keyClick(screen->searchField(), Qt::Key_Up, Qt::AltModifier);
    settle();
    EXPECT_EQ(rows->rowAt(1).id, id(1));
    // Typing in the search field filters the rows, which switches reordering off with its own
    // tooltip.
    QTest::keyClicks(screen->searchField(), QStringLiteral("a"));
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(up->toolTip(), QStringLiteral("Clear the search to change the order of the rules"));
}

TEST_F(RulesScreenTest, DeleteAsksFirstAndRemovesOnlyOnConfirmation) {
    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1),
          rule(id(2), 1, appMatch(QStringLiteral("b")), cat.c1, cat.p1)});
    show();
    clickRow(0);
    QTest::mouseClick(screen->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->text(), QStringLiteral("Delete this rule?"));
    // The informative text is the rule's summary followed by what deleting does and does not
    // change.
    EXPECT_EQ(dialog()->informativeText(),
              QStringLiteral("When using org.example.mail → Client one · One, billable "
                             "Work already recorded under it is not affected; work it currently "
                             "attributes becomes unassigned when the day is next rebuilt."));
    // Cancel deletes nothing; both rules remain after the model is reloaded.
    press(dialog(), QStringLiteral("Cancel"));
    settle();
    EXPECT_EQ(model.rules().size(), 2);

    QTest::mouseClick(screen->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog());
    press(dialog(), QStringLiteral("Delete"));
    settle();
    ASSERT_EQ(model.rules().size(), 1);
    EXPECT_EQ(model.rules()[0].id, id(2));
    // The remaining rule moves up to priority 0, so priorities stay counted from 0 without a gap.
    EXPECT_EQ(model.rules()[0].priority, 0);
    // The deleted rule's selection is cleared, not passed on to a neighbour.
    EXPECT_FALSE(model.selectedRuleID());
}

TEST_F(RulesScreenTest, LeavingASelectedDraftAsksToKeepIt) {
    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1)});
    show();
    QTest::mouseClick(screen->newRuleButton(), Qt::LeftButton);
    const QUuid draftID = model.draft()->id;
    // Gives the draft a value, so leaving it has something to keep or lose.
    model.updateDraftConditions({RuleConditionRow{Dimension::windowTitle, QStringLiteral("Q3")}});

    // Row 1 is the stored rule; the draft sits above it at row 0.
    clickRow(1);
    ASSERT_TRUE(dialog());
    // While the question is open the selection stays on the draft.
    EXPECT_EQ(model.selectedRuleID(), draftID);
    press(dialog(), QStringLiteral("Cancel"));
    EXPECT_EQ(model.selectedRuleID(), draftID);
    EXPECT_TRUE(model.draft());

    clickRow(1);
    ASSERT_TRUE(dialog());
    // Discard drops the draft and then selects the clicked rule.
    press(dialog(), QStringLiteral("Discard"));
    EXPECT_FALSE(model.draft());
    EXPECT_EQ(model.selectedRuleID(), id(1));

    // Keeping it adds the rule, then selects what was clicked.
    QTest::mouseClick(screen->newRuleButton(), Qt::LeftButton);
    model.updateDraftConditions({RuleConditionRow{Dimension::windowTitle, QStringLiteral("Q4")}});
    clickRow(1);
    ASSERT_TRUE(dialog());
    // Add Rule first stores the draft, then selects the clicked rule.
    press(dialog(), QStringLiteral("Add Rule"));
    settle();
    // Polled, because the selection moves only after the draft's write has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.selectedRuleID() == id(1); }));
    EXPECT_EQ(model.rules().size(), 2);
    // In sorted order the added rule comes first.
    EXPECT_EQ(RulesModel::sortedRules(model.rules())[0].match.titleContains(),
              QStringLiteral("Q4"));
}

TEST_F(RulesScreenTest, EmptyStatesLeadToANewRuleOrToClients) {
    // Every project archived: no target.
    for (Project project : cat.projects) {
        // The loop variable is a copy; it is archived and then saved back through the store.
        project.isArchived = true;
        test::awaitTask(store.saveProject(project));
    }
    show();
    EXPECT_EQ(screen->emptyState()->message(),
              QStringLiteral("A rule assigns matching work to a client and project. Add a client "
                             "first."));
    // With no usable project, the empty state leads to Clients instead of creating a rule.
    EXPECT_EQ(screen->emptyStateButton()->text(), QStringLiteral("Go to Clients"));
    // New Rule is off too; its tooltip says where to go first.
    EXPECT_FALSE(screen->newRuleButton()->isEnabled());
    EXPECT_EQ(screen->newRuleButton()->toolTip(),
              QStringLiteral("A rule needs a client and a project to attribute work to. Add one "
                             "in Clients first."));
    QTest::mouseClick(screen->emptyStateButton(), Qt::LeftButton);
    // The click asks the navigation to go to Clients.
    EXPECT_EQ(navigation.destination(), SidebarDestination::clients);

    // A new project is saved; the button text checked next shows that it makes New Rule possible
    // again.
    test::awaitTask(
        store.saveProject(Project{id(0xA9), cat.c2, QStringLiteral("Fresh"), true, false}));
    // Awaiting a load brings the new project into the rules model.
    settle();
    EXPECT_EQ(screen->emptyStateButton()->text(), QStringLiteral("New Rule"));
    // Hides the inspector, so the next step can show that New Rule brings it back.
    screen->toggleInspector();
    EXPECT_TRUE(screen->inspector()->isHidden());
    QTest::mouseClick(screen->emptyStateButton(), Qt::LeftButton);
    ASSERT_TRUE(model.draft());
    // The draft starts with the only project that is not archived.
    EXPECT_EQ(model.draft()->projectID, id(0xA9));
    EXPECT_FALSE(screen->inspector()->isHidden()); // New Rule shows the inspector again
}

TEST_F(RulesScreenTest, InspectorExplainsConflictsAndOpensTheMatches) {
    record({work(id(0x51), kMail, 0, 600, QStringLiteral("Invoice"))});
    save({rule(id(1), 0, appMatch(kMail), cat.c1, cat.p1),
          rule(id(2), 1, titleMatch(QStringLiteral("Invoice")), cat.c2, cat.p4)});
    show();
    clickRow(1);
    // The inspector's texts for the losing rule, which explain the conflict and count its matches.
    const QStringList texts = screen->inspector()->sectionTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("That rule wins \u2014 it is higher in the list, "
                                              "so this rule never applies to the work they both "
                                              "match.")));
    // The losing rule applies to no block, because the rule above takes the one they share.
    EXPECT_TRUE(texts.contains(QStringLiteral("Applies to 0 blocks in the last 7 days.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1 more match but a rule above wins.")));
    // The list marks the same row as losing.
    EXPECT_TRUE(screen->listModel()->rowAt(1).isLoser);

    // Opens the matches sheet as a child of the inspector, where findChild can reach it.
    screen->inspector()->showMatches();
    auto* sheet = screen->inspector()->findChild<RuleMatchesSheet*>();
    ASSERT_TRUE(sheet);
    QTreeWidget* list = sheet->list();
    // One group: the blocks a rule above wins.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("A rule above wins on 1 block"));
    EXPECT_EQ(list->topLevelItem(0)->child(0)->text(2), QStringLiteral("Client one \u00B7 One"));
    EXPECT_EQ(list->topLevelItem(0)->child(0)->text(3), QStringLiteral("10m"));
    // Return closes the sheet.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
}
