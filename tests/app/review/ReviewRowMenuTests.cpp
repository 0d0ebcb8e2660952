/*
 * Checks the context menu on review rows: its items, help texts and separators, which items are
 * enabled for each row kind and selection, the assign submenu, and how each command acts. The
 * fixture wraps the review model in a `ReviewWorkspace` and an `AppNavigation`, and builds a
 * `ReviewRowMenuModel` for the row that was clicked. Edits go to the current selection, while
 * split and details use the clicked row. Rule creation hands a proposal to navigation. Single-item
 * menus for manual-work and idle rows are tested through the static helpers.
 */
#include "ReviewModelFixture.h"

#include "app/AppNavigation.h"
#include "review/model/ReviewRowMenuModel.h"
#include "review/model/ReviewWorkspace.h"

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;
using Command = ReviewRowMenuModel::Command;
using marrowby::test::awaitTask;

namespace {

// Fixture that adds a workspace over the model, plus navigation, for menus built on one row of
// `model.subjects()`.
class ReviewRowMenuTest : public test::ReviewModelTest {
protected:
    ReviewWorkspace workspace{&model};
    AppNavigation navigation;

    const ReviewSubject& row(int index) const { return model.subjects()[index]; }
    ReviewRowMenuModel menuOn(int index) {
        return ReviewRowMenuModel(workspace, navigation, row(index));
    }
    // Converts row indices into subject IDs and makes them the model's selection.
    void selectRows(const QList<int>& rows) {
        QList<QUuid> ids;
        for (int index : rows)
            ids << row(index).id();
        select(ids);
    }
};

TEST_F(ReviewRowMenuTest, ItemsInOrderWithTheirHelp) {
    seedFiveRows();
    selectRows({0});
    const QList<ReviewRowMenuModel::Item> items = menuOn(0).items();
    QStringList titles, help;
    QList<bool> separators;
    for (const ReviewRowMenuModel::Item& item : items) {
        titles << item.title;
        help << item.help;
        separators << item.separatorBefore;
    }
    EXPECT_EQ(titles,
              (QStringList{u"Assign"_s, u"Billable"_s, u"Split\u2026"_s, u"Merge with Next"_s,
                           u"Ignore"_s, u"Create Rule from Selection\u2026"_s,
                           u"Show Source Details"_s}));
    EXPECT_EQ(
        help,
        (QStringList{
            u"Assign this work to a client and project"_s,
            u"Whether this work is billable"_s,
            u"Divide this interval in two"_s,
            QString(),
            u"Says this time was not work. The observed evidence stays recorded."_s,
            u"Only available when the selection agrees on one assignment and one application"_s,
            QString(),
        }));
    // Separators come before "Split…" and before "Create Rule…", which splits the items into three
    // groups.
    EXPECT_EQ(separators, (QList<bool>{false, false, true, false, false, true, false}));
}

TEST_F(ReviewRowMenuTest, EnabledStatesByRowKindAndSelection) {
    // `seedFiveRows` gives, in order: an unassigned block, a rule-assigned block, an included
    // observed item, an observed item set aside, and a manual item.
    seedFiveRows();
    // assign, billable, split, merge, ignore, rule, details
    const struct {
        const char* name;
        int row;
        QList<int> selection;
        QString billableTitle;
        QList<bool> enabled;
    } cases[] = {
        {"unassigned block, selected",
         0,
         {0},
         u"Billable"_s,
         {true, true, true, false, true, false, true}},
        {"rule-assigned block, selected",
         1,
         {1},
         u"Non-billable"_s,
         {true, true, true, true, true, true, true}},
        {"included observed item",
         2,
         {2},
         u"Non-billable"_s,
         {true, true, true, false, true, false, true}},
        {"observed item set aside",
         3,
         {3},
         u"Non-billable"_s,
         {false, false, false, false, false, false, true}},
        {"set-aside row, another selection",
         3,
         {1},
         u"Non-billable"_s,
         {false, false, false, true, true, true, true}},
        {"manual item", 4, {4}, u"Non-billable"_s, {true, true, true, false, false, false, true}},
        {"two selected",
         1,
         {1, 2},
         u"Non-billable"_s,
         {true, true, false, false, true, false, true}},
        {"nothing selected", 0, {}, u"Billable"_s, {true, true, false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        selectRows(c.selection);
        const QList<ReviewRowMenuModel::Item> items = menuOn(c.row).items();
        QList<bool> enabled;
        for (const ReviewRowMenuModel::Item& item : items)
            enabled << item.isEnabled;
        EXPECT_EQ(enabled, c.enabled) << c.name;
        EXPECT_EQ(items[1].title, c.billableTitle) << c.name;
    }
}

TEST_F(ReviewRowMenuTest, AssignListsActiveClientsAndProjects) {
    // Client two and project two are archived, so only client one remains, with its active
    // projects one and three.
    Client archivedClient = catalog.clients[1];
    archivedClient.isArchived = true;
    awaitTask(reviewStore.saveClient(archivedClient));
    Project archivedProject = catalog.projects[1];
    archivedProject.isArchived = true;
    awaitTask(reviewStore.saveProject(archivedProject));
    save({work(id(1), kA, 0, 600)});
    connectStores();
    ReviewRowMenuModel menu(workspace, navigation, model.subjects().first());
    using C = ReviewRowMenuModel::ClientChoice;
    using P = ReviewRowMenuModel::ProjectChoice;
    EXPECT_EQ(
        menu.assignClients(),
        (QList<C>{
            {catalog.c1, u"Client one"_s, {P{catalog.p1, u"One"_s}, P{catalog.p3, u"Three"_s}}}}));
    EXPECT_FALSE(menu.showsNoClientsYet());

    // Every client archived: an empty submenu, without "No clients yet".
    Client first = catalog.clients[0];
    first.isArchived = true;
    awaitTask(reviewStore.saveClient(first));
    reload();
    EXPECT_TRUE(menu.assignClients().isEmpty());
    EXPECT_FALSE(menu.showsNoClientsYet());

    ReviewModel empty(calendar());
    ReviewWorkspace emptyWorkspace(&empty);
    ReviewRowMenuModel none(emptyWorkspace, navigation, model.subjects().first());
    EXPECT_TRUE(none.showsNoClientsYet());
    EXPECT_EQ(ReviewRowMenuModel::noClientsYetText(), u"No clients yet"_s);
}

TEST_F(ReviewRowMenuTest, EditsActOnTheSelectionNotOnTheClickedRow) {
    seedFiveRows();
    const QUuid unassignedBlock = row(0).id();
    selectRows({0});
    // Setting the dismissed flag first shows that assigning clears it again.
    workspace.setRuleSuggestionDismissed(true);

    // Opened on the rule-assigned row; "Three" is not billable by default.
    menuOn(1).assign(catalog.c1, catalog.p3);
    EXPECT_FALSE(workspace.isRuleSuggestionDismissed());
    settleEdits();
    EXPECT_EQ(model.reviews().value(id(1)).assignment,
              (AttributionAssignment{catalog.c1, catalog.p3, false}));
    EXPECT_FALSE(model.reviews().value(id(2)).assignment) << "the clicked row stays as it was";

    // The row's own flag decides the value: a non-billable row makes the selection billable.
    select({unassignedBlock});
    ASSERT_EQ(model.selectedSubjects().size(), 1);
    menuOn(0).run(Command::billable);
    settleEdits();
    EXPECT_TRUE(model.reviews().value(id(1)).assignment->isBillable);
}

TEST_F(ReviewRowMenuTest, SplitMergeIgnoreAndDetails) {
    seedFiveRows();
    selectRows({1});
    // "Split…" opens the sheet for the row's own subject, even when another is selected.
    menuOn(0).run(Command::split);
    EXPECT_EQ(workspace.sheet(), ReviewSheet::split(row(0).id()));

    workspace.setInspectorPresented(false);
    // Showing source details presents the inspector without changing the selection.
    menuOn(0).run(Command::showSourceDetails);
    EXPECT_TRUE(workspace.isInspectorPresented());
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{row(1).id()});

    // Merging the last row has no candidates: nothing runs, nothing is shown.
    selectRows({4});
    workspace.setCommandNotice(u"older"_s);
    menuOn(4).run(Command::mergeWithNext);
    settleEdits();
    EXPECT_EQ(workspace.commandNotice(), u"older"_s);
    EXPECT_TRUE(observed.mutations.isEmpty());

    // A refused merge reaches the command notice.
    selectRows({3});
    menuOn(3).run(Command::mergeWithNext);
    settleEdits();
    EXPECT_EQ(workspace.commandNotice(),
              u"Only adjacent blocks with the same client and project can be merged."_s);

    selectRows({1});
    // The merge uses the selection (row 1) and its next row, not the row the menu was opened on.
    menuOn(0).run(Command::mergeWithNext);
    settleEdits();
    EXPECT_EQ(workspace.commandNotice(), std::nullopt);
    EXPECT_EQ(model.subjects().size(), 4) << "the block and the item after it became one";

    select({model.subjects().first().id()});
    menuOn(0).run(Command::ignore);
    settleEdits();
    EXPECT_TRUE(model.reviews().value(id(1)).isIgnored);
}

TEST_F(ReviewRowMenuTest, CreateRuleHandsANewProposalEachTime) {
    seedFiveRows();
    selectRows({1});
    ASSERT_TRUE(model.canCreateRuleFromSelection());
    // Starting from the review destination shows that creating a rule switches navigation to the
    // rules screen.
    navigation.setDestination(SidebarDestination::review);
    menuOn(1).run(Command::createRuleFromSelection);
    const std::optional<RuleProposal> first = navigation.requestedRuleProposal();
    ASSERT_TRUE(first);
    EXPECT_EQ(navigation.destination(), SidebarDestination::rules);
    EXPECT_EQ(first->clientID, catalog.c1);
    EXPECT_EQ(first->projectID, catalog.p1);
    // Running the command again gives a proposal with a fresh ID, even though the selection is the
    // same.
    menuOn(1).run(Command::createRuleFromSelection);
    EXPECT_NE(navigation.requestedRuleProposal()->id, first->id);

    navigation.setRequestedRuleProposal(std::nullopt);
    // The unassigned block cannot seed a rule, so no proposal is requested.
    selectRows({0});
    menuOn(1).run(Command::createRuleFromSelection);
    EXPECT_EQ(navigation.requestedRuleProposal(), std::nullopt);
}

TEST_F(ReviewRowMenuTest, ManualWorkAndIdleRowsOfferOneItem) {
    using Kind = ReviewRowMenuModel::RowMenuKind;
    const ReviewTimelineItem manual = ReviewTimelineItem::reviewed(
        ReviewedWorkItem(id(65), day, at(4000), at(4600), ReviewedItemOrigin::manual, toP1,
                         std::nullopt, {}, ReviewedItemDisposition::included, calendar()));
    const ReviewTimelineItem idleRow = ReviewTimelineItem::evidence(idle(id(7), 600, 900));
    const struct {
        ReviewTimelineItem row;
        Kind kind;
    } cases[] = {
        {manual, Kind::editManualWork},
        {idleRow, Kind::convertIdleToWork},
        {ReviewTimelineItem::evidence(work(id(8), kA, 0, 60)), Kind::none},
        {ReviewTimelineItem::evidence(gap(id(9), 0, 60, GapReason::systemSleep)), Kind::none},
        {ReviewTimelineItem::reviewed(reviewedItem(id(63), id(3), 0, 60, toP1)), Kind::subject},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReviewRowMenuModel::rowMenuKind(c.row), c.kind);
    EXPECT_EQ(ReviewRowMenuModel::singleItemTitle(Kind::editManualWork), u"Edit\u2026"_s);
    EXPECT_EQ(ReviewRowMenuModel::singleItemTitle(Kind::convertIdleToWork),
              u"Convert to Work\u2026"_s);

    ReviewRowMenuModel::runSingleItem(workspace, manual);
    EXPECT_EQ(workspace.sheet(), ReviewSheet::editManualWork(*manual.reviewedItem()));
    // For an idle row, the draft takes the idle segment's start and end (600 to 900 s) together
    // with the same defaults as an added draft.
    ReviewRowMenuModel::runSingleItem(workspace, idleRow);
    EXPECT_EQ(workspace.sheet(),
              ReviewSheet::convertIdleToWork(ManualWorkDraft{at(600), at(900), std::nullopt,
                                                             std::nullopt, true, std::nullopt}));
}

} // namespace
