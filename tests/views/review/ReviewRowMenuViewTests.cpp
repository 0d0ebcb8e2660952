/*
 * Builds ReviewRowMenu instances for single timeline rows over the fixture's model and checks what
 * their actions do. Assignment and Ignore act on the current selection, not on the row the menu
 * was opened for. Disabled items stay listed with their tooltips. The Assign submenu shows one
 * disabled placeholder when the model has no clients. find() looks an action up by its visible
 * title and records a test failure when none matches.
 */
#include "app/review/ReviewModelFixture.h"

#include "app/AppNavigation.h"
#include "review/model/ReviewWorkspace.h"
#include "review/view/ReviewRowMenu.h"

#include <QAction>
#include <QTest>

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;
using Command = ReviewRowMenuModel::Command;

namespace {

class ReviewRowMenuViewTest : public test::ReviewModelTest {
protected:
    ReviewWorkspace workspace{&model};
    AppNavigation navigation;

    QAction* find(QMenu* menu, const QString& title) {
        for (QAction* action : menu->actions()) {
            if (action->text() == title)
                return action;
        }
        // The failure is recorded without stopping the test, and the null return lets the caller's
        // ASSERT end it.
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }
};

TEST_F(ReviewRowMenuViewTest, AssigningFromAnotherRowActsOnTheSelection) {
    seedFiveRows();
    const QUuid selected = model.subjects()[0].id();
    select({selected});
    // The menu is built for the second row while only the first row is selected.
    ReviewRowMenu menu(workspace, navigation, model.subjects()[1]);
    EXPECT_TRUE(menu.toolTipsVisible());
    QMenu* clients = menu.assignMenu();
    ASSERT_TRUE(clients);
    QAction* client = find(clients, u"Client two"_s);
    ASSERT_TRUE(client && client->menu());
    QAction* project = find(client->menu(), u"Four"_s);
    ASSERT_TRUE(project);
    project->trigger();
    settleEdits();
    EXPECT_EQ(model.reviews().value(id(1)).assignment,
              (AttributionAssignment{catalog.c2, catalog.p4, true}));
    // The row the menu was opened on keeps no assignment.
    EXPECT_FALSE(model.reviews().value(id(2)).assignment);
}

TEST_F(ReviewRowMenuViewTest, DisabledItemsStayListedWithTheirHelp) {
    seedFiveRows();
    select({model.subjects()[1].id()});
    // The observed item set aside as not work.
    ReviewRowMenu menu(workspace, navigation, model.subjects()[3]);
    QStringList titles;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator())
            titles << action->text();
    }
    EXPECT_EQ(titles,
              (QStringList{u"Assign"_s, u"Non-billable"_s, u"Split\u2026"_s, u"Merge with Next"_s,
                           u"Ignore"_s, u"Create Rule from Selection\u2026"_s,
                           u"Show Source Details"_s}));
    EXPECT_FALSE(menu.action(Command::assign)->isEnabled());
    EXPECT_FALSE(menu.action(Command::split)->isEnabled());
    // A disabled item still carries its tooltip text.
    EXPECT_EQ(menu.action(Command::split)->toolTip(), u"Divide this interval in two"_s);
    EXPECT_TRUE(menu.action(Command::ignore)->isEnabled()) << "follows the selection";

    // The inspector is hidden first so that Show Source Details has something to change.
    workspace.setInspectorPresented(false);
    menu.action(Command::showSourceDetails)->trigger();
    EXPECT_TRUE(workspace.isInspectorPresented());

    menu.action(Command::ignore)->trigger();
    settleEdits();
    EXPECT_TRUE(model.reviews().value(id(2)).isIgnored) << "the selected block, not the row";
}

TEST_F(ReviewRowMenuViewTest, NoClientsYet) {
    // The menu is backed by a model with no clients, while the row it is opened on comes from the
    // fixture's seeded model.
    ReviewModel empty(calendar());
    ReviewWorkspace emptyWorkspace(&empty);
    save({work(id(1), kA, 0, 600)});
    connectStores();
    ReviewRowMenu menu(emptyWorkspace, navigation, model.subjects().first());
    ASSERT_EQ(menu.assignMenu()->actions().size(), 1);
    EXPECT_EQ(menu.assignMenu()->actions().first()->text(), u"No clients yet"_s);
    EXPECT_FALSE(menu.assignMenu()->actions().first()->isEnabled());
}

} // namespace
