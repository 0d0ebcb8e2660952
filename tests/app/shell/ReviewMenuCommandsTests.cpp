/*
 * Checks that runReviewMenuCommand turns application commands into changes on a ReviewWorkspace
 * built over the fixture's review model. Day commands move the selected day, and the sheet, find
 * and inspector commands change workspace state. The cases show that quit and pauseFor return
 * false. Every call is given the fixture's clock, which decides what "today" is.
 */
#include "app/review/ReviewModelFixture.h"
#include "review/model/ReviewWorkspace.h"
#include "shell/model/ReviewMenuCommands.h"

namespace marrowby {
namespace {

class ReviewMenuCommandsTest : public test::ReviewModelTest {
protected:
    // The workspace is given the fixture model's address, so selecting a day on model is seen
    // through the workspace.
    ReviewWorkspace workspace{&model};
};

TEST_F(ReviewMenuCommandsTest, DayCommandsMoveTheSelectedDay) {
    model.selectDay(day);
    // True means the command was handled. One step forward and then two back ends one day before
    // the start.
    ASSERT_TRUE(runReviewMenuCommand(workspace, ApplicationCommand::nextDay, *clock));
    EXPECT_EQ(model.selectedDay(), reviewtest::calendar().nextDay(day));
    runReviewMenuCommand(workspace, ApplicationCommand::previousDay, *clock);
    runReviewMenuCommand(workspace, ApplicationCommand::previousDay, *clock);
    EXPECT_EQ(model.selectedDay(), reviewtest::calendar().previousDay(day));

    // "Today" is the day of the clock in the review calendar.
    clock->set(reviewtest::at(0) + 5 * 86400.0);
    runReviewMenuCommand(workspace, ApplicationCommand::today, *clock);
    EXPECT_EQ(model.selectedDay(), reviewtest::calendar().day(clock->now()));
}

TEST_F(ReviewMenuCommandsTest, SheetFindAndInspectorCommandsGoToTheWorkspace) {
    model.selectDay(day);
    runReviewMenuCommand(workspace, ApplicationCommand::addMissingWork, *clock);
    ASSERT_TRUE(workspace.sheet());
    EXPECT_EQ(workspace.sheet()->kind(), ReviewSheet::Kind::addMissingWork);

    // Find increases a request counter instead of setting a flag, so each request is distinct; one
    // call adds exactly one.
    const qint64 focus = workspace.searchFocusRequest();
    runReviewMenuCommand(workspace, ApplicationCommand::find, *clock);
    EXPECT_EQ(workspace.searchFocusRequest(), focus + 1);

    const bool presented = workspace.isInspectorPresented();
    runReviewMenuCommand(workspace, ApplicationCommand::showInspector, *clock);
    // showInspector toggles presentation, so the expected value is the opposite of what it was.
    EXPECT_EQ(workspace.isInspectorPresented(), !presented);

    // Commands the review menu does not handle return false.
    EXPECT_FALSE(runReviewMenuCommand(workspace, ApplicationCommand::quit, *clock));
    EXPECT_FALSE(runReviewMenuCommand(workspace, ApplicationCommand::pauseFor, *clock));
}

} // namespace
} // namespace marrowby
