/*
 * Exercises the history deletion sheet for a chosen date range and for all activity, with a
 * GatedDeleter standing in for the store. Its gate holds a deletion open, its failure makes a
 * deletion fail, and its scopes record each request that reached it. Tests read the sheet's
 * visible texts, click its buttons and pump events with a short local settle(). They then check
 * how many deletions were asked for and whether the sheet closed or stayed. One test checks the
 * range picker placement function on its own, with fixed rectangles.
 */
#include "support/GatedDeleter.h"
#include "support/TestCalendars.h"

#include "data/engine/ActivityDeletionUnavailable.h"
#include "data/model/AllActivityDeletionModel.h"
#include "data/model/SelectedHistoryDeletionModel.h"
#include "data/view/HistoryDeletionSheet.h"
#include "design/RowLabel.h"
#include "design/WorkspaceHeading.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// One zone for every instant and calendar here, so date counts do not depend on the machine's
// zone.
const char* const kZone = "Europe/Berlin";

Instant noonOf(const char* date) {
    // Noon keeps the instant well away from midnight, so its local date in kZone is plain.
    return instantAt((QByteArray(date) + "T12:00:00").constData(), kZone);
}

// Pumps queued events a fixed five times. Unlike test::settle, it does not wait for store jobs or
// the thread pool.
void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The visible texts of the sheet's labels and its rows' titles and details.
QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    // Row titles and details are collected even when empty or hidden; plain labels are collected
    // only when visible within `widget` and not empty.
    for (const RowLabel* row : widget.findChildren<RowLabel*>())
        texts << row->title() << row->detail();
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (label->isVisibleTo(&widget) && !label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// Saves what the sheet looks like when MARROWBY_SCREENSHOT_DIR names a folder.
void keepScreenshot(QWidget& sheet, const char* name) {
    // An unset or empty variable saves nothing.
    const QByteArray folder = qgetenv("MARROWBY_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        sheet.grab().save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(name) + ".png");
}

TEST(HistoryDeletionSheetView, RangeSheetShowsItsScopeAndDeletesOnce) {
    GatedDeleter deleting;
    // With the gate in place, the deletion stays pending until the test resumes it.
    deleting.gate.emplace();
    HistoryDeletionSheet sheet(
        new SelectedHistoryDeletionModel(deleting.deleter(), noonOf("2025-02-28"),
                                         noonOf("2025-03-03"), [] { return calendarIn(kZone); }));
    sheet.show();

    const QStringList texts = labelTexts(sheet);
    // 28 February to 3 March 2025 covers 28, 1, 2 and 3, which is 4 local dates, since 2025 is not
    // a leap year.
    for (const char* expected :
         {"Recovery", "Delete selected history?", "Review the exact scope before continuing.",
          "Selected date range", "4 local calendar dates", "Data affected", "Confirm deletion"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(texts.contains(QString::fromUtf8("28 February – 3 March 2025")));
    EXPECT_EQ(sheet.deleteButton()->text(), "Delete selected history");
    EXPECT_EQ(sheet.size(), QSize(760, 560));
    keepScreenshot(sheet, "selected-history-deletion");

    QTest::mouseClick(sheet.deleteButton(), Qt::LeftButton);
    // While the deletion is pending, Delete is disabled and Cancel stays enabled. The second click
    // hits a disabled button, so only one scope is recorded.
    EXPECT_FALSE(sheet.deleteButton()->isEnabled());
    EXPECT_TRUE(sheet.cancelButton()->isEnabled());
    QTest::mouseClick(sheet.deleteButton(), Qt::LeftButton);
    // Resuming completes the deletion; the sheet accepts and hides.
    deleting.gate->resume(Nothing{});
    settle();

    EXPECT_EQ(deleting.scopes.size(), 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
}

TEST(HistoryDeletionSheetView, PickersChangeTheRangeAndAReversedOneAsksAgain) {
    GatedDeleter deleting;
    // No gate is set here; no deletion is expected to reach the deleter in this test.
    HistoryDeletionSheet sheet(
        new SelectedHistoryDeletionModel(deleting.deleter(), noonOf("2025-03-05"),
                                         noonOf("2025-03-05"), [] { return calendarIn(kZone); }));
    sheet.show();

    QTest::mouseClick(sheet.rangeButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.rangePicker()->isVisible());
    // The pickers hang below the row and leave the sheet's heading in view.
    const auto onScreen = [](const QWidget* widget) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    };
    const QRect picker = sheet.rangePicker()->frameGeometry();
    EXPECT_GT(picker.top(), onScreen(sheet.rangeButton()).bottom());
    const auto* heading = sheet.findChild<WorkspaceHeading*>();
    ASSERT_TRUE(heading);
    EXPECT_FALSE(picker.intersects(onScreen(heading)));
    // Hiding the picker imitates a click outside it.
    sheet.rangePicker()->hide(); // a click outside closes the popup
    QTest::mouseClick(sheet.rangeButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.rangePicker()->isVisible());
    // Moving the end date to 1 March, before the 5 March start, reverses the range. The sheet then
    // counts 0 dates and shows a dash in place of the range in its accessible name.
    sheet.throughPicker()->setDate(QDate(2025, 3, 1));
    EXPECT_TRUE(labelTexts(sheet).contains("0 local calendar dates"));
    EXPECT_TRUE(sheet.rangeButton()->accessibleName().startsWith(
        QString::fromUtf8("Selected date range, —, 0")));

    QTest::mouseClick(sheet.deleteButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet.problemLabel()->text(), "Choose a date range first.");
    EXPECT_TRUE(sheet.problemLabel()->isVisible());
    // A reversed range shows a problem and never reaches the deleter.
    EXPECT_EQ(deleting.scopes.size(), 0);
}

TEST(HistoryDeletionSheetView, RangePickersHangBelowTheirRowWhereTheScreenHasRoom) {
    // Worked cases on a 1280×720 screen with a 260×90 picker. Row 200–256 has room below, so y =
    // 256. Row 640–696 would end at 786 below, so the picker sits on the row at 640 − 90 = 550.
    // Row 20–680 fits neither below nor above, so the picker is kept on screen at 720 − 90 = 630.
    // At x = 1100, the picker would end at 1360, so it moves in to 1280 − 260 = 1020.
    const QRect screen(0, 0, 1280, 720);
    const QSize picker(260, 90);
    const struct {
        const char* name;
        QRect row;
        QPoint expected;
    } cases[] = {
        {"room below: hangs from the row", QRect(440, 200, 712, 56), QPoint(440, 256)},
        {"no room below: stands on the row", QRect(440, 640, 712, 56), QPoint(440, 550)},
        {"no room either way: kept on screen", QRect(0, 20, 712, 660), QPoint(0, 630)},
        {"off the right edge: moved in", QRect(1100, 200, 300, 56), QPoint(1020, 256)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rangePickerPosition(c.row, picker, screen), c.expected) << c.name;
}

TEST(HistoryDeletionSheetView, AllDataSheetKeepsItselfOpenOnFailureAndCancelCloses) {
    GatedDeleter deleting;
    // With a failure set, the deleter throws ActivityDeletionUnavailable instead of deleting.
    deleting.failure = std::make_exception_ptr(ActivityDeletionUnavailable());
    HistoryDeletionSheets sheets;
    QWidget window;
    window.show();
    const auto request = sheets.presentAllActivity();
    // A QPointer, because the sheet may be deleted once closed; the last check accepts either a
    // null pointer or a hidden sheet.
    QPointer<HistoryDeletionSheet> sheet =
        presentHistoryDeletionSheet(&window, sheets, request, deleting.deleter());

    const QStringList texts = labelTexts(*sheet);
    for (const char* expected :
         {"Delete all activity data?", "This removes retained activity data from this computer.",
          "Scope", "All retained activity data.", "All history", "Confirmation",
          "Review this scope before deleting.", "Destructive"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(sheet->deleteButton()->text(), "Delete all activity data");

    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet->problemLabel()->text(),
              "The local store is unavailable, so nothing was deleted.");
    EXPECT_TRUE(sheet->isVisible());
    // After a failure, the sheet stays open and remains the current sheet of `sheets`.
    EXPECT_TRUE(sheets.current());
    keepScreenshot(*sheet, "all-activity-deletion");

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    settle();
    // Cancel clears the current sheet.
    EXPECT_FALSE(sheets.current());
    EXPECT_TRUE(!sheet || !sheet->isVisible());
}

} // namespace
