/*
 * Tests the history-deletion sheets: the text written for a range of local days, the
 * selected-range and all-activity deletion models, and the HistoryDeletionSheets presenter that
 * tracks which request is current. Each fixture model starts on a one-day range at noon in one
 * fixed zone and counts every finished signal it emits. Tests call deleteHistory through a
 * GatedDeleter, await the result, and then read the scopes the deleter received, the problem
 * message and the deleting flags. Engaging the deleter's gate holds a deletion open, so
 * overlapping calls and a cancel during a deletion can be checked.
 */
#include "support/AwaitTask.h"
#include "support/GatedDeleter.h"
#include "support/TestCalendars.h"

#include "data/engine/ActivityDeletionUnavailable.h"
#include "data/model/AllActivityDeletionModel.h"
#include "data/model/HistoryDeletionSheets.h"
#include "data/model/LocalDayRangeText.h"
#include "data/model/SelectedHistoryDeletionModel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Every instant and local day in this file is built in this one zone, so the day boundaries under
// test do not depend on the machine's zone.
const char* const kZone = "Europe/Berlin";

// Noon keeps the instant well inside the named date, so dayOf maps it back to that same date.
Instant noonOf(const char* date) {
    return instantAt((QByteArray(date) + "T12:00:00").constData(), kZone);
}

LocalDay dayOf(const char* date) {
    return calendarIn(kZone).day(noonOf(date));
}

// Runs the Qt event loop five times, so that work queued when a gate resumes, and work that work
// queues in turn, has run before the checks.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(LocalDayRangeTextTest, WritesTheThreeFormsOfARange) {
    // The expected strings use English month names, so the default locale is fixed before any
    // formatting.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto calendar = calendarIn(kZone);
    struct Case {
        const char* first;
        const char* last;
        const char* text;
    };
    // The cases cover a range inside one month (day numbers joined by an en dash), a single day
    // written as a range, a range that crosses a month (both month names), and a range that
    // crosses a year (two full dates).
    for (const auto& c : {Case{"2025-03-03", "2025-03-05", "3–5 March 2025"},
                          Case{"2025-03-05", "2025-03-05", "5–5 March 2025"},
                          Case{"2025-02-28", "2025-03-03", "28 February – 3 March 2025"},
                          Case{"2024-12-30", "2025-01-02", "30 December 2024 – 2 January 2025"}}) {
        EXPECT_EQ(localDayRangeText(dayOf(c.first), dayOf(c.last), calendar),
                  QString::fromUtf8(c.text))
            << c.first;
    }
}

class SelectedHistorySheet : public ::testing::Test {
protected:
    GatedDeleter deleting;
    // Both ends start at noon on 5 March, so the range covers exactly one local day.
    SelectedHistoryDeletionModel model{deleting.deleter(), noonOf("2025-03-05"),
                                       noonOf("2025-03-05"), [] { return calendarIn(kZone); }};
    int finished = 0;
    void SetUp() override {
        QObject::connect(&model, &HistoryDeletionSheetModel::finished, [this] { ++finished; });
    }
};

TEST_F(SelectedHistorySheet, OneDayRangeDeletesThatDayAndCloses) {
    EXPECT_EQ(model.rangeText(), QString::fromUtf8("5–5 March 2025"));
    EXPECT_EQ(model.dayCountText(), "1 local calendar date");
    EXPECT_EQ(model.rangeAccessibleName(),
              QString::fromUtf8("Selected date range, 5–5 March 2025, 1 local calendar dates"));
    EXPECT_EQ(model.rows().first(),
              (HistoryDeletionRow{"Selected date range", QString::fromUtf8("5–5 March 2025"),
                                  "1 local calendar date"}));

    awaitTask(model.deleteHistory());

    EXPECT_EQ(deleting.scopes, QList<ActivityDataScope>{ActivityDataScope::localDays(
                                   dayOf("2025-03-05"), dayOf("2025-03-05"))});
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(model.isDeleting());
}

TEST_F(SelectedHistorySheet, ReversedRangeAsksForARangeAndDeletesNothing) {
    // An end on 1 March falls before the start on 5 March, which reverses the range: the text
    // becomes an em dash and the day count drops to zero.
    model.setThrough(noonOf("2025-03-01"));

    EXPECT_EQ(model.rangeText(), QString(QChar(0x2014)));
    EXPECT_EQ(model.dayCountText(), "0 local calendar dates");
    awaitTask(model.deleteHistory());

    EXPECT_EQ(model.problemMessage(), "Choose a date range first.");
    EXPECT_TRUE(deleting.scopes.isEmpty());
    EXPECT_FALSE(model.isDeleting());
    EXPECT_EQ(finished, 0);

    // An end on 7 March makes the range valid again, 5–7 March, which counts three dates
    // inclusively; a successful delete then clears the earlier problem message.
    model.setThrough(noonOf("2025-03-07"));
    EXPECT_EQ(model.dayCountText(), "3 local calendar dates");
    awaitTask(model.deleteHistory());
    EXPECT_EQ(model.problemMessage(), QString());
}

TEST_F(SelectedHistorySheet, FailuresKeepTheSheetOpenWithTheirSentence) {
    // A plain runtime_error produces the model's generic sentence, while
    // ActivityDeletionUnavailable produces its own store sentence. Neither failure closes the
    // sheet, so finished stays 0 and delete stays enabled.
    deleting.failure = std::make_exception_ptr(std::runtime_error("no sentence"));
    awaitTask(model.deleteHistory());
    EXPECT_EQ(model.problemMessage(),
              "The selected history could not be deleted. Nothing was removed.");

    deleting.failure = std::make_exception_ptr(ActivityDeletionUnavailable());
    awaitTask(model.deleteHistory());
    EXPECT_EQ(model.problemMessage(), "The local store is unavailable, so nothing was deleted.");
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(model.isDeleteEnabled());

    // The all-activity model shares the same deleter, so its scope is appended after the earlier
    // ones and is read with last().
    AllActivityDeletionModel all(deleting.deleter());
    deleting.failure = std::make_exception_ptr(std::runtime_error("no sentence"));
    awaitTask(all.deleteHistory());
    EXPECT_EQ(all.problemMessage(), "All activity data could not be deleted. Nothing was removed.");
    EXPECT_EQ(deleting.scopes.last(), ActivityDataScope::allHistory());
}

TEST_F(SelectedHistorySheet, SecondDeleteWhileRunningDoesNothing) {
    // An engaged gate makes the deleter wait until resume is called, which keeps the first
    // deletion running.
    deleting.gate.emplace();
    auto running = model.deleteHistory();
    EXPECT_TRUE(model.isDeleting());
    EXPECT_FALSE(model.isDeleteEnabled());

    // This second call never reaches the deleter: once the gate opens, only one scope has been
    // recorded.
    awaitTask(model.deleteHistory());
    deleting.gate->resume(Nothing{});
    settle();

    EXPECT_EQ(deleting.scopes.size(), 1);
    EXPECT_EQ(finished, 1);
}

TEST_F(SelectedHistorySheet, SheetClosedWhileDeletingNeverActsAfterwards) {
    deleting.gate.emplace();
    // The failure is set so that a deletion still acting after the cancel would write the store
    // sentence; the empty problem message afterwards shows that nothing was written.
    deleting.failure = std::make_exception_ptr(ActivityDeletionUnavailable());
    auto running = model.deleteHistory();

    model.cancel(); // Cancel stays enabled and closes the sheet at once
    EXPECT_EQ(finished, 1);
    deleting.gate->resume(Nothing{});
    settle();

    EXPECT_EQ(finished, 1);
    EXPECT_EQ(model.problemMessage(), QString());
    // A delete requested after the cancel adds no scope, so the count stays at the single scope
    // recorded before.
    awaitTask(model.deleteHistory());
    EXPECT_EQ(deleting.scopes.size(), 1);
}

// finish takes the id of the request it closes. Finishing the earlier all-activity request after a
// second one was presented leaves the second current, and only the second request's own id empties
// the presenter.
TEST(HistoryDeletionSheetsTest, ALateFinishClearsOnlyItsOwnRequest) {
    HistoryDeletionSheets sheets;
    const quint64 first = sheets.presentAllActivity().id;
    const auto second = sheets.presentSelectedRange(Instant(0), Instant(86'400));

    sheets.finish(first);
    EXPECT_EQ(sheets.current(), second);

    sheets.finish(second.id);
    EXPECT_EQ(sheets.current(), std::nullopt);
}

} // namespace
