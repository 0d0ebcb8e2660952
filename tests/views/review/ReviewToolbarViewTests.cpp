/*
 * Widget tests for ReviewToolbar over a ReviewWorkspace on the fixture's model. Each test seeds
 * data, calls connectStores, then show, which creates the toolbar at 1100x50 and waits until it is
 * exposed. Buttons are looked up by ReviewToolbarCommand. The tests cover stepping through days,
 * the day picker, which controls are enabled for the current data and workspace state, and where
 * an added day action is placed.
 */
#include "app/review/ReviewModelFixture.h"

#include "review/model/ReviewWorkspace.h"
#include "review/view/ReviewToolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QTest>

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;
using C = ReviewToolbarCommand;
using marrowby::test::awaitTask;

namespace {

class ReviewToolbarViewTest : public test::ReviewModelTest {
protected:
    ReviewWorkspace workspace{&model};
    // The toolbar is created in show rather than by the fixture, so each test can seed and connect
    // stores before the toolbar reads them.
    std::unique_ptr<ReviewToolbar> toolbar;

    void show() {
        toolbar = std::make_unique<ReviewToolbar>(workspace);
        toolbar->resize(1100, 50);
        toolbar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(toolbar.get()));
    }
    QAbstractButton* button(C command) { return toolbar->button(command); }
    // Converts the start of the model's selected day to a date using the fixture's calendar.
    QDate selectedDate() const { return calendar().date(model.selectedDay().start); }
};

TEST_F(ReviewToolbarViewTest, PreviousAndNextDayMoveTheSelectedDay) {
    connectStores();
    show();
    EXPECT_EQ(button(C::dayPicker)->text(), u"Tue, Mar 10"_s);
    QTest::mouseClick(button(C::nextDay), Qt::LeftButton);
    EXPECT_EQ(selectedDate(), QDate(2026, 3, 11));
    EXPECT_EQ(button(C::dayPicker)->text(), u"Wed, Mar 11"_s);
    QTest::mouseClick(button(C::previousDay), Qt::LeftButton);
    // From Mar 11, two steps back land on Mar 9, one day before the starting day.
    QTest::mouseClick(button(C::previousDay), Qt::LeftButton);
    EXPECT_EQ(selectedDate(), QDate(2026, 3, 9));
    EXPECT_TRUE(button(C::nextDay)->isEnabled());
    EXPECT_EQ(button(C::previousDay)->toolTip(), u"Previous day"_s);
}

TEST_F(ReviewToolbarViewTest, ThePickerChoosesADayAndStaysOpen) {
    connectStores();
    show();
    QTest::mouseClick(button(C::dayPicker), Qt::LeftButton);
    ASSERT_TRUE(toolbar->isDayPickerPresented());
    QCalendarWidget* calendarWidget = toolbar->dayPickerCalendar();
    EXPECT_EQ(calendarWidget->selectedDate(), QDate(2026, 3, 10));

    // A week later with the keyboard, then Return picks it.
    QWidget* grid = QApplication::focusWidget();
    ASSERT_TRUE(grid && calendarWidget->isAncestorOf(grid));
    // In the calendar grid, Down moves one week: Mar 10 becomes Mar 17, but only Return makes it
    // the selected day.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(selectedDate(), QDate(2026, 3, 10)) << "moving through the calendar picks nothing";
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(selectedDate(), QDate(2026, 3, 17));
    // Picking a day keeps the selected day's time zone.
    EXPECT_EQ(model.selectedDay().timeZoneIdentifier, u"Europe/Berlin"_s);
    EXPECT_TRUE(toolbar->isDayPickerPresented());

    // The calendar follows a day chosen elsewhere.
    model.moveDay(1);
    // moveDay(1) from Mar 17 gives Mar 18, and the open calendar follows it.
    EXPECT_EQ(calendarWidget->selectedDate(), QDate(2026, 3, 18));
    toolbar->dayPicker()->close();
    EXPECT_FALSE(toolbar->isDayPickerPresented());
}

TEST_F(ReviewToolbarViewTest, ControlsFollowTheAvailability) {
    ruleFor(kB, toP1);
    // Only kB gets a rule, and with this data the test expects a block that still needs a
    // decision.
    save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600)});
    connectStores();
    show();
    EXPECT_TRUE(button(C::nextUnresolved)->isEnabled());
    EXPECT_TRUE(button(C::addMissingWork)->isEnabled());
    EXPECT_FALSE(button(C::exportDay)->isEnabled()) << "the review is not on screen";
    workspace.setReviewOnScreen(true);
    EXPECT_TRUE(button(C::exportDay)->isEnabled());

    QTest::mouseClick(button(C::nextUnresolved), Qt::LeftButton);
    // Next unresolved selects the first subject.
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{subjectAt(0).id()});
    QTest::mouseClick(button(C::exportDay), Qt::LeftButton);
    EXPECT_EQ(workspace.sheet(), ReviewSheet::exportDay(day));

    // Nothing left to decide: the control stays, disabled, with its help.
    awaitTask(model.assign(catalog.c1, catalog.p1, true));
    EXPECT_FALSE(button(C::nextUnresolved)->isEnabled());
    EXPECT_TRUE(button(C::nextUnresolved)->isVisible());
    EXPECT_EQ(button(C::nextUnresolved)->toolTip(),
              u"Select the next block that still needs a decision"_s);

    const bool shown = workspace.isInspectorPresented();
    // Two clicks toggle the inspector and back, so its state must end where it started.
    QTest::mouseClick(button(C::showInspector), Qt::LeftButton);
    QTest::mouseClick(button(C::showInspector), Qt::LeftButton);
    EXPECT_EQ(workspace.isInspectorPresented(), shown);
}

TEST_F(ReviewToolbarViewTest, TheDayActionSitsBetweenExportAndTheInspector) {
    connectStores();
    show();
    auto* dayAction = new QWidget;
    dayAction->setFixedSize(120, 30);
    toolbar->setDayAction(dayAction);
    // Processing events lets the new widget be laid out before positions are read.
    QApplication::processEvents();
    const auto leftOf = [&](QWidget* widget) {
        // Positions are mapped into toolbar coordinates so that widgets inside nested containers
        // can be compared.
        return widget->mapTo(toolbar.get(), QPoint(0, 0)).x();
    };
    EXPECT_LT(leftOf(button(C::exportDay)), leftOf(dayAction));
    EXPECT_LT(leftOf(dayAction), leftOf(button(C::showInspector)));
    EXPECT_LT(leftOf(button(C::dayPicker)), leftOf(button(C::nextUnresolved)));
}

} // namespace
