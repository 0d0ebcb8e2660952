/*
 * Exercises the review inspector and the sheets around it against the shared review model fixture.
 * show() puts a plain line edit beside the ReviewInspectorView in one window, so a test can move
 * the focus out of the inspector's fields. settle() lets queued refreshes and the model's edits
 * run before anything is checked. Tests select blocks, drive the pickers, description field and
 * buttons with simulated keys and clicks, and read back the model, the stored items and the
 * fixture's observed mutations. Sheets are opened by setting them on the workspace and appear
 * through a ReviewSheetPresenter parented to the same window.
 */
#include "app/review/ReviewModelFixture.h"

#include "app/AppNavigation.h"
#include "design/EmptyState.h"
#include "design/GroupedSection.h"
#include "design/ToolbarButton.h"
#include "review/model/ReviewWorkspace.h"
#include "review/view/DayActionButton.h"
#include "review/view/ReviewAssignmentControls.h"
#include "review/view/ReviewDescriptionField.h"
#include "review/view/ReviewInspectorView.h"
#include "review/view/ReviewManualWorkSheet.h"
#include "review/view/ReviewRulePreviewSheet.h"
#include "review/view/ReviewSheetPresenter.h"
#include "review/view/ReviewSplitSheet.h"
#include "support/Settle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;
using marrowby::test::awaitTask;

namespace {

class ReviewInspectorViewTest : public test::ReviewModelTest {
protected:
    ReviewWorkspace workspace{&model};
    AppNavigation navigation;
    QWidget window;
    ReviewInspectorView* inspector = nullptr;
    QLineEdit* elsewhere = nullptr;

    ReviewInspectorViewTest() {
        // Fixes the default locale so that times and durations format as the expected strings,
        // such as 09:00 AM, whatever the machine's own locale is.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void show() {
        auto* layout = new QHBoxLayout(&window);
        elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        inspector = new ReviewInspectorView(workspace, navigation, &window);
        layout->addWidget(inspector);
        window.resize(700, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Lets queued refreshes and the model's running edits finish.
    void settle() {
        // Waits for a 25 ms quiet period. If the inspector never settles, the assertion stops the
        // test before it reads a half-refreshed view.
        ASSERT_TRUE(test::settle(std::chrono::milliseconds(25))) << "the inspector settles";
    }
    void selectAndSettle(const QList<QUuid>& ids) {
        select(ids);
        settle();
    }
    // One block the rules assign, shown selected; its description field.
    ReviewDescriptionField* describeOneRuledBlock() {
        // The rule on kA gives the block an assignment before anything is typed into its
        // description.
        ruleFor(kA, toP1);
        save({work(id(1), kA, 0, 600)});
        connectStores();
        show();
        selectAndSettle({subjectAt(0).id()});
        return inspector->descriptionField();
    }
};

TEST_F(ReviewInspectorViewTest, ShowsNothingOneSubjectOrSeveral) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 1200), work(id(2), kB, 1500, 2400)});
    connectStores();
    show();
    settle();
    // Blocks are loaded but nothing is selected, so the empty state stands in for the subject
    // sections.
    EXPECT_EQ(inspector->emptyState()->title(), u"No block selected"_s);
    EXPECT_FALSE(inspector->showsOneSubject());

    selectAndSettle({subjectAt(0).id()});
    EXPECT_TRUE(inspector->showsOneSubject());
    EXPECT_EQ(inspector->stateValue()->text(), u"Suggested \u2014 High confidence"_s);
    EXPECT_EQ(inspector->assignmentSection()->header()->text(), u"Assignment"_s);
    EXPECT_EQ(inspector->assignmentControls()->clientPicker()->currentText(), u"Client one"_s);
    EXPECT_TRUE(inspector->button(u"Show Rule"_s));

    selectAndSettle({subjectAt(0).id(), subjectAt(1500).id()});
    EXPECT_TRUE(inspector->showsSeveralSubjects());
    // The header sums both selected blocks: 0–1200 is 20m and 1500–2400 is 15m, 35m in all.
    EXPECT_EQ(inspector->assignmentSection()->header()->text(), u"2 blocks \u00b7 35m"_s);
    // One block is ruled to Client one and the other has no assignment, so the picker reads
    // Multiple instead of either value.
    EXPECT_EQ(inspector->assignmentControls()->clientPicker()->currentText(), u"Multiple"_s);
    EXPECT_FALSE(inspector->button(u"Merge"_s)->isEnabled());
}

TEST_F(ReviewInspectorViewTest, AssigningThroughThePickers) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    show();
    selectAndSettle({subjectAt(0).id()});
    QComboBox* client = inspector->assignmentControls()->clientPicker();
    ASSERT_EQ(client->currentText(), u"Not set"_s);
    EXPECT_FALSE(inspector->assignmentControls()->projectPicker()->isEnabled());

    client->setFocus();
    QTest::keyClick(client, Qt::Key_Down); // "Client one"
    settle();
    // Picking a client changes only the block's review assignment; no stored item is created.
    ASSERT_EQ(storedItems().size(), 0);
    EXPECT_EQ(model.workBlocks()[0].review.assignment, toP1) << "its first project, billable";
    EXPECT_EQ(inspector->assignmentControls()->projectPicker()->currentText(), u"One"_s);
    // A manual correction brings up the rule suggestion card.
    EXPECT_TRUE(inspector->ruleSuggestionCard()->isVisibleTo(inspector));

    QComboBox* project = inspector->assignmentControls()->projectPicker();
    project->setFocus();
    QTest::keyClick(project, Qt::Key_Down); // "Three", not billable by default
    settle();
    EXPECT_EQ(model.workBlocks()[0].review.assignment,
              (AttributionAssignment{catalog.c1, catalog.p3, false}));
    EXPECT_FALSE(inspector->assignmentControls()->billableToggle()->isChecked());

    // The empty entry leads nowhere: the picker snaps back.
    QTest::keyClick(project, Qt::Key_Home);
    settle();
    EXPECT_EQ(project->currentText(), u"Three"_s);

    // The toggle alone flips the billable flag, keeping client and project as they were.
    inspector->assignmentControls()->billableToggle()->click();
    settle();
    EXPECT_EQ(model.workBlocks()[0].review.assignment,
              (AttributionAssignment{catalog.c1, catalog.p3, true}));
}

TEST_F(ReviewInspectorViewTest, ReturnCommitsTheDescriptionOnceAndFocusLossAddsNothing) {
    ReviewDescriptionField* field = describeOneRuledBlock();
    field->setFocus();
    QTest::keyClicks(field, u"Planning"_s);
    // Shift+Return does not commit; only the plain Return after "call" does.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, u"call"_s);
    QTest::keyClick(field, Qt::Key_Return);
    // Moving the focus away after Return must not commit a second time, which the single observed
    // mutation confirms.
    elsewhere->setFocus();
    settle();

    EXPECT_EQ(observed.mutations.size(), 1);
    ASSERT_EQ(storedItems().size(), 1);
    EXPECT_EQ(storedItems()[0].description(), u"Planning call"_s);
    // The selection follows the block into the stored item the commit created.
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{storedItems()[0].id()});
    EXPECT_EQ(field->draft(), u"Planning call"_s) << "the item made from the block, as stored";
}

TEST_F(ReviewInspectorViewTest, LeavingTheFieldCommitsOnce) {
    ReviewDescriptionField* field = describeOneRuledBlock();
    field->setFocus();
    QTest::keyClicks(field, u"Notes"_s);
    // The first focus loss commits Notes. The second round of focus in and out, with no change to
    // the text, must add nothing.
    elsewhere->setFocus();
    settle();
    field->setFocus();
    elsewhere->setFocus();
    settle();
    EXPECT_EQ(observed.mutations.size(), 1);
    ASSERT_EQ(storedItems().size(), 1);
    EXPECT_EQ(storedItems()[0].description(), u"Notes"_s);
}

TEST_F(ReviewInspectorViewTest, TextTypedBeforeTheSelectionMovesStaysWithItsWork) {
    ruleFor(kA, toP1);
    ruleFor(kB, toP4);
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600)});
    connectStores();
    show();
    selectAndSettle({subjectAt(0).id()});
    const QUuid other = subjectAt(1000).id();
    inspector->descriptionField()->setFocus();
    // The text is typed while the first block is selected and is never confirmed with Return.
    QTest::keyClicks(inspector->descriptionField(), u"First block"_s);
    // A keyboard move in the timeline: the selection changes while the field keeps the focus.
    selectAndSettle({other});

    // Moving the selection commits the pending draft to the block it was typed for (start at(0)),
    // not to the newly selected one. The field then empties for the new subject.
    ASSERT_EQ(storedItems().size(), 1);
    EXPECT_EQ(storedItems()[0].start(), at(0));
    EXPECT_EQ(storedItems()[0].description(), u"First block"_s);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{other});
    EXPECT_EQ(inspector->descriptionField()->draft(), QString());
}

TEST_F(ReviewInspectorViewTest, EachSheetOpensAndEscapeCancelsIt) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600)});
    connectStores();
    show();
    // The presenter shows whatever sheet the workspace holds; it is built on the stack so each
    // test has its own.
    ReviewSheetPresenter presenter(workspace, &window);
    select({subjectAt(0).id()});
    // One sheet of each of three kinds: add missing work from the model's draft, a split of the
    // selected block, and a rule preview for kA.
    const QList<ReviewSheet> sheets{
        ReviewSheet::addMissingWork(model.missingWorkDraft()),
        ReviewSheet::split(subjectAt(0).id()),
        ReviewSheet::rulePreview(id(0x50), appMatch(kA)),
    };
    for (const ReviewSheet& sheet : sheets) {
        workspace.setSheet(sheet);
        QDialog* dialog = presenter.currentSheet();
        ASSERT_TRUE(dialog) << sheet.identifier().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        // Escape must clear the workspace's sheet at once, while the presenter drops its dialog
        // only after settle().
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_EQ(workspace.sheet(), std::nullopt) << sheet.identifier().toStdString();
        settle();
        EXPECT_EQ(presenter.currentSheet(), nullptr);
    }
    // None of the cancelled sheets saved anything.
    EXPECT_TRUE(storedItems().isEmpty());
}

TEST_F(ReviewInspectorViewTest, ANewSheetReplacesTheOneShown) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    show();
    ReviewSheetPresenter presenter(workspace, &window);
    workspace.setSheet(ReviewSheet::addMissingWork(model.missingWorkDraft()));
    // The QPointer turns null when the first dialog is deleted, which is how the replacement is
    // observed.
    QPointer<QDialog> first = presenter.currentSheet();
    workspace.setSheet(ReviewSheet::rulePreview(id(0x50), appMatch(kC)));
    settle();
    EXPECT_TRUE(first.isNull());
    auto* preview = qobject_cast<ReviewRulePreviewSheet*>(presenter.currentSheet());
    ASSERT_TRUE(preview);
    EXPECT_EQ(workspace.sheet()->kind(), ReviewSheet::Kind::rulePreview);
    EXPECT_FALSE(preview->countLine()->isVisibleTo(preview));
    QTest::mouseClick(preview->saveButton(), Qt::LeftButton); // "Done"
    EXPECT_EQ(workspace.sheet(), std::nullopt);
}

TEST_F(ReviewInspectorViewTest, ReturnSavesMissingWorkOnlyOnceItIsValid) {
    save({work(id(1), kA, -3600, 0)}); // 08:00–09:00
    connectStores();
    show();
    ReviewSheetPresenter presenter(workspace, &window);
    workspace.setSheet(ReviewSheet::addMissingWork(model.missingWorkDraft()));
    auto* sheet = qobject_cast<ReviewManualWorkSheet*>(presenter.currentSheet());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->titleLabel()->text(), u"Add Missing Work"_s);
    EXPECT_EQ(sheet->message()->text(), u"Choose the client and project this work belongs to."_s);
    // Save starts disabled because no client or project is chosen yet.
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_TRUE(workspace.sheet()) << "Return does nothing while Save is disabled";

    sheet->clientPicker()->setFocus();
    // QTest::keyClick sends directly to each widget, so the project picker gets its key without
    // having focus. One Down on each picker chooses the first client and its first project, which
    // enables Save.
    QTest::keyClick(sheet->clientPicker(), Qt::Key_Down);
    QTest::keyClick(sheet->projectPicker(), Qt::Key_Down);
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    sheet->descriptionField()->setFocus();
    QTest::keyClicks(sheet->descriptionField(), u"Review"_s);
    // With Save now enabled, Return in the description field saves the sheet.
    QTest::keyClick(sheet->descriptionField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(workspace.sheet(), std::nullopt);
    ASSERT_EQ(storedItems().size(), 1);
    EXPECT_EQ(storedItems()[0].start(), at(0)) << "09:00, the first free half hour";
    EXPECT_EQ(storedItems()[0].description(), u"Review"_s);
}

TEST_F(ReviewInspectorViewTest, ASplitTheModelRefusesSaysWhyInTheSheet) {
    save({work(id(1), kA, 0, 600)}); // unassigned: the model refuses to split it
    connectStores();
    show();
    ReviewSheetPresenter presenter(workspace, &window);
    select({subjectAt(0).id()});
    QTest::mouseClick(inspector->button(u"Split\u2026"_s), Qt::LeftButton);
    auto* sheet = qobject_cast<ReviewSplitSheet*>(presenter.currentSheet());
    ASSERT_TRUE(sheet);
    // The sheet proposes halves of the ten-minute block, so the first part runs 09:00 to 09:05,
    // 5m.
    EXPECT_EQ(sheet->firstValue()->text(), u"09:00 AM\u201309:05 AM \u00b7 5m"_s);
    const QString structural =
        u"Assign this work to a client and project before making it structural."_s;
    EXPECT_TRUE(sheet->message()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->message()->text(), structural);
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    // Neither Return nor a click on the disabled Save gets past the refusal.
    QTest::keyClick(sheet, Qt::Key_Return);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(presenter.currentSheet(), sheet) << "the sheet stays, saying why";
    EXPECT_EQ(sheet->message()->text(), structural);
    EXPECT_EQ(workspace.commandNotice(), std::nullopt) << "nothing behind the modal sheet";
    EXPECT_TRUE(storedItems().isEmpty());

    // Assigned while the sheet is open, the block can be split.
    awaitTask(model.assign(catalog.c1, catalog.p1, true));
    settle();
    ASSERT_EQ(presenter.currentSheet(), sheet);
    EXPECT_FALSE(sheet->message()->isVisibleTo(sheet));
    ASSERT_TRUE(sheet->saveButton()->isEnabled());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(presenter.currentSheet(), nullptr);
    // Splitting one block stores two items.
    EXPECT_EQ(storedItems().size(), 2);
}

TEST_F(ReviewInspectorViewTest, TheSuggestionCardLeavesWithTheWorkItWasFor) {
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600)});
    connectStores();
    show();
    selectAndSettle({subjectAt(0).id()});
    QComboBox* client = inspector->assignmentControls()->clientPicker();
    client->setFocus();
    QTest::keyClick(client, Qt::Key_Down); // "Client one"
    settle();
    ASSERT_TRUE(inspector->ruleSuggestionCard()->isVisibleTo(inspector));
    selectAndSettle({subjectAt(1000).id()});
    // The card may not exist at all here, so the pointer is checked before its visibility.
    EXPECT_FALSE(inspector->ruleSuggestionCard() &&
                 inspector->ruleSuggestionCard()->isVisibleTo(inspector))
        << "no rule offered for work the user is no longer looking at";
    // Coming back to the first block does not bring the card back, because the suggestion left
    // with the selection.
    selectAndSettle({subjectAt(0).id()});
    EXPECT_FALSE(inspector->ruleSuggestionCard() &&
                 inspector->ruleSuggestionCard()->isVisibleTo(inspector));
}

TEST_F(ReviewInspectorViewTest, MarkingTheDayReady) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600)});
    connectStores();
    workspace.setReviewOnScreen(true);
    // A standing notice is set first so the test can see marking the day ready clear it.
    workspace.setCommandNotice(u"Earlier"_s);
    DayActionButton action(workspace);
    action.show();
    ASSERT_TRUE(action.button());
    EXPECT_EQ(action.button()->text(), u"Ready to Bill"_s);
    EXPECT_EQ(action.button()->toolTip(), u"Freeze this day's reviewed work and mark it ready"_s);
    ASSERT_TRUE(action.button()->isEnabled());
    EXPECT_EQ(action.button()->prominence(), ToolbarButton::Prominence::primary);
    QTest::mouseClick(action.button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model.dayStatus(), ReviewedDayStatus::ready);
    EXPECT_EQ(workspace.commandNotice(), std::nullopt);
    // Once the day is ready, the button stays shown but is disabled and drops to standard
    // prominence.
    EXPECT_FALSE(action.button()->isEnabled());
    EXPECT_EQ(action.button()->prominence(), ToolbarButton::Prominence::standard);
}

TEST_F(ReviewInspectorViewTest, TheSuggestionCardSavesOrPutsAsideTheRule) {
    save({work(id(1), kA, 0, 600), work(id(2), kA, 1000, 1600)});
    connectStores();
    show();
    // Both blocks belong to app kA and are assigned together, so the rule the card offers matches
    // that app.
    selectAndSettle({subjectAt(0).id(), subjectAt(1000).id()});
    awaitTask(model.assign(catalog.c1, catalog.p1, true));
    settle();
    ASSERT_TRUE(inspector->ruleSuggestionCard()->isVisibleTo(inspector));
    // Not Now hides the card and also clears the model's suggestion.
    QTest::mouseClick(inspector->button(u"Not Now"_s), Qt::LeftButton);
    settle();
    EXPECT_FALSE(inspector->ruleSuggestionCard()->isVisibleTo(inspector));
    EXPECT_EQ(model.ruleSuggestion(), std::nullopt);

    // A new correction brings a new suggestion back; "Create Rule" saves it and hides the card.
    inspector->assignmentControls()->projectPicker()->setFocus();
    // Changing the project is a new correction, so a new suggestion appears.
    QTest::keyClick(inspector->assignmentControls()->projectPicker(), Qt::Key_Down);
    settle();
    ASSERT_TRUE(inspector->ruleSuggestionCard()->isVisibleTo(inspector));
    QTest::mouseClick(inspector->button(u"Create Rule"_s), Qt::LeftButton);
    settle();
    EXPECT_FALSE(inspector->ruleSuggestionCard()->isVisibleTo(inspector));
    ASSERT_EQ(model.rules().size(), 1);
    EXPECT_EQ(model.rules()[0].match, appMatch(kA));
}

TEST_F(ReviewInspectorViewTest, AFocusRequestMovesTheFocusToClient) {
    save({work(id(1), kA, 0, 600)});
    connectStores();
    show();
    selectAndSettle({subjectAt(0).id()});
    // The window must be active for focus moves to take effect. The focus is then put elsewhere so
    // the request has something to change.
    window.activateWindow();
    elsewhere->setFocus();
    workspace.presentInspector();
    // The test waits up to 1000 ms, because the focus may move after presentInspector returns.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return inspector->assignmentControls()->clientPicker()->hasFocus(); }, 1000));
}

} // namespace
