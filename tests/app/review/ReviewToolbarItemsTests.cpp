/*
 * Tests the review toolbar. reviewToolbarItems turns a ReviewCommandAvailability and a day title
 * into a fixed list of seven controls, and reviewDayPickerTitle and reviewDayPickerDate show a
 * LocalDay on its own clock. runReviewToolbarCommand and pickReviewDay drive a ReviewWorkspace
 * built over the fixture's model. The first two tests call pure functions. The fixture tests
 * connect the stores first and then read the model's selected day, its notices and the workspace's
 * sheet, inspector and scroll state.
 */
#include "ReviewModelFixture.h"

#include "review/model/ReviewToolbarItems.h"
#include "review/model/ReviewWorkspace.h"

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;
using C = ReviewToolbarCommand;

namespace {

// The all-false availability is also the reference table for the loop below. That loop indexes
// expected by the integer value of item.command, so this list must stay in the same order as
// ReviewToolbarCommand.
TEST(ReviewToolbarItems, ControlsInOrderEnabledByTheirOneAvailabilityField) {
    ReviewCommandAvailability none;
    const QList<ReviewToolbarItem> items = reviewToolbarItems(none, u"Tue, Mar 10"_s);
    const QList<ReviewToolbarItem> expected{
        {C::previousDay, u"Previous Day"_s, u"chevron.left"_s, u"Previous day"_s, true},
        {C::nextDay, u"Next Day"_s, u"chevron.right"_s, u"Next day"_s, true},
        {C::dayPicker, u"Tue, Mar 10"_s, QString(), u"Choose the day to review"_s, true},
        {C::nextUnresolved, u"Next Unresolved"_s, u"arrow.down.circle"_s,
         u"Select the next block that still needs a decision"_s, false},
        {C::addMissingWork, u"Add Missing Work"_s, u"plus"_s,
         u"Record work that was not observed"_s, false},
        {C::exportDay, u"Export"_s, u"square.and.arrow.up"_s, u"Preview and export reviewed work"_s,
         false},
        {C::showInspector, u"Show Inspector"_s, u"sidebar.trailing"_s,
         u"Show or hide the inspector"_s, true},
    };
    EXPECT_EQ(items, expected);

    // Each control reads only its own field.
    const struct {
        // A pointer to member lets one loop turn on exactly one availability field per pass.
        bool ReviewCommandAvailability::*field;
        C command;
    } fields[] = {{&ReviewCommandAvailability::canGoToUnresolved, C::nextUnresolved},
                  {&ReviewCommandAvailability::canAddMissingWork, C::addMissingWork},
                  {&ReviewCommandAvailability::canExport, C::exportDay}};
    for (const auto& f : fields) {
        ReviewCommandAvailability one;
        // Only this field is true. Every other control must keep its all-false enabled state, so a
        // control that read another control's field fails here.
        one.*(f.field) = true;
        // The title is empty because only the enabled states are compared.
        for (const ReviewToolbarItem& item : reviewToolbarItems(one, QString()))
            EXPECT_EQ(item.isEnabled,
                      item.command == f.command || expected[qsizetype(item.command)].isEnabled)
                << item.title.toStdString();
    }
}

TEST(ReviewToolbarItems, DayPickerTitleFollowsTheLocaleOnTheDaysOwnClock) {
    const LocalDay day = calendar().day(at(0)); // 10 March 2026 in Berlin
    EXPECT_EQ(reviewDayPickerTitle(day, QLocale(u"en_US"_s)), u"Tue, Mar 10"_s);
    // The German title puts the day first and adds the dot after the weekday, so the format comes
    // from QLocale and not from a fixed pattern.
    EXPECT_EQ(reviewDayPickerTitle(day, QLocale(u"de_DE"_s)), u"Di., 10. M\u00E4rz"_s);
    // A Tokyo day starts on the previous evening in UTC; its title still names its own date.
    const LocalDay tokyo = CalendarContext(QTimeZone("Asia/Tokyo")).dayOfDate(QDate(2026, 3, 10));
    EXPECT_EQ(reviewDayPickerTitle(tokyo, QLocale(u"en_US"_s)), u"Tue, Mar 10"_s);
    // The date must be the local one. Taking the UTC date of the day's start would give 9 March.
    EXPECT_EQ(reviewDayPickerDate(tokyo), QDate(2026, 3, 10));
}

class ReviewToolbarCommandsTest : public test::ReviewModelTest {
protected:
    // The workspace wraps the fixture's model, so a command run through it changes the model state
    // that the assertions read.
    ReviewWorkspace workspace{&model};
};

TEST_F(ReviewToolbarCommandsTest, DaysMoveWithoutLimitAndThePickerCutsInTheModelZone) {
    connectStores();
    // Two steps forward from 10 March reach the 12th. Nothing stops navigation at today.
    runReviewToolbarCommand(workspace, C::nextDay);
    runReviewToolbarCommand(workspace, C::nextDay);
    EXPECT_EQ(calendar().date(model.selectedDay().start), QDate(2026, 3, 12))
        << "tomorrow and beyond are allowed";
    runReviewToolbarCommand(workspace, C::previousDay);
    EXPECT_EQ(calendar().date(model.selectedDay().start), QDate(2026, 3, 11));

    // The picked date is turned into a day in the model's zone, Europe/Berlin, as the next
    // assertion checks.
    pickReviewDay(workspace, QDate(2025, 1, 2));
    EXPECT_EQ(model.selectedDay(), calendar().dayOfDate(QDate(2025, 1, 2)));
    EXPECT_EQ(model.selectedDay().timeZoneIdentifier, u"Europe/Berlin"_s);

    // Picking the selected day again keeps the selection and notices.
    model.setEditNotice(u"kept"_s);
    pickReviewDay(workspace, QDate(2025, 1, 2));
    EXPECT_EQ(model.editNotice(), u"kept"_s);
}

TEST_F(ReviewToolbarCommandsTest, SheetsExportAndTheInspector) {
    save({work(id(1), kA, 0, 600), work(id(2), kB, 7200, 9000)});
    connectStores();

    // Export opens a sheet only while the review is on screen. Otherwise the command does nothing.
    runReviewToolbarCommand(workspace, C::exportDay);
    EXPECT_EQ(workspace.sheet(), std::nullopt) << "the review is not on screen";
    workspace.setReviewOnScreen(true);
    runReviewToolbarCommand(workspace, C::exportDay);
    EXPECT_EQ(workspace.sheet(), ReviewSheet::exportDay(day));

    runReviewToolbarCommand(workspace, C::addMissingWork);
    // The missing-work sheet carries the model's current draft, so the sheet opens already filled
    // in.
    EXPECT_EQ(workspace.sheet(), ReviewSheet::addMissingWork(model.missingWorkDraft()));

    const bool shown = workspace.isInspectorPresented();
    runReviewToolbarCommand(workspace, C::showInspector);
    EXPECT_NE(workspace.isInspectorPresented(), shown);
    runReviewToolbarCommand(workspace, C::showInspector);
    EXPECT_EQ(workspace.isInspectorPresented(), shown);

    // Next Unresolved selects the first unresolved subject and also asks the view to scroll to it.
    runReviewToolbarCommand(workspace, C::nextUnresolved);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{model.subjects().first().id()});
    EXPECT_EQ(workspace.scrollRequest()->id, model.subjects().first().id());
}

} // namespace
