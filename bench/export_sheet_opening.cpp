// How long the export sheet takes to open, as the user waits for it: from the command to the
// sheet shown, its period read and its preview built, with nothing left for the event loop to
// do. Run it on the desktop's platform with the accessibility bus on to see what assistive
// technologies cost (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 under Xvfb with at-spi-bus-launcher, as
// the browser-context end-to-end test starts it), and on the offscreen platform without.
//
// Usage: bench_export_sheet_opening <store folder, e.g. seeded by marrowby-seed-store --days 60>
// Prints the median and the slowest of 15 openings of the last recorded day (as the review
// screen opens it) and of its month (as the records screen does), and the accessibility
// events each opening raised. Goal: the day's sheet within 0.3 s with accessibility on.

#include "BenchGoal.h"
#include "design/AccessibleRoles.h"
#include "design/FocusRingStyle.h"
#include "export/view/ExportPresenter.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "support/AwaitTask.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace marrowby;
using marrowby::test::awaitTask;

namespace {

int accessibilityEvents = 0;
QAccessible::UpdateHandler forwardedUpdates = nullptr;

void countUpdate(QAccessibleEvent* event) {
    ++accessibilityEvents;
    if (forwardedUpdates)
        forwardedUpdates(event);
}

// Lets the event loop run until a zero-time timer, which waits for the events already posted,
// has fired a few times in a row.
void settle() {
    for (int pass = 0; pass < 3; ++pass) {
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        while (!fired)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

struct Openings {
    QList<double> milliseconds;
    QList<int> events;
};

Openings measure(QWidget& window, const ExportOpening& opening, DayReadingRepositories stores,
                 int count) {
    Openings result;
    for (int i = 0; i < count; ++i) {
        settle();
        accessibilityEvents = 0;
        QElapsedTimer clock;
        clock.start();
        QPointer<ExportSheet> sheet = openExportSheet(&window, opening, stores);
        // Shown, read and previewed: the first load sets the billing currency last.
        while (sheet && !sheet->model().billingSettings().currency)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (sheet)
            (void)QTest::qWaitForWindowExposed(sheet);
        settle();
        result.milliseconds << double(clock.nsecsElapsed()) / 1e6;
        result.events << accessibilityEvents;
        if (sheet)
            sheet->close(); // deletes itself
        settle();
    }
    return result;
}

void print(const char* what, Openings openings) {
    std::sort(openings.milliseconds.begin(), openings.milliseconds.end());
    std::sort(openings.events.begin(), openings.events.end());
    std::printf("%-44s median %7.1f ms  slowest %7.1f ms  accessibility events %d\n", what,
                openings.milliseconds[openings.milliseconds.size() / 2],
                openings.milliseconds.last(), openings.events[openings.events.size() / 2]);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <store folder>\n", argv[0]);
        return 2;
    }
    // As the application starts its windows.
    installAccessibleRoles();
    installFocusRingStyle();
    forwardedUpdates = QAccessible::installUpdateHandler(countUpdate);

    const QString storePath = QDir(QString::fromLocal8Bit(argv[1])).filePath("Marrowby.store");
    const std::shared_ptr<StoreContainer> container = StoreContainer::openFile(storePath);
    PersistentActivitySegmentRepository segments{container};
    PersistentReviewStore review{container};
    const DayReadingRepositories stores{&segments, &review, &review, &review, &review, &review};

    const CalendarContext calendar = CalendarContext::autoUpdating();
    const std::optional<DateInterval> recorded = awaitTask(segments.recordedRange());
    if (!recorded) {
        std::fprintf(stderr, "the store holds no activity\n");
        return 2;
    }
    const LocalDay lastDay = calendar.day(recorded->end - 1);
    const QDate last = calendar.date(lastDay.start);
    const LocalDay monthStart = calendar.day(
        Instant::fromDateTime(QDate(last.year(), last.month(), 1).startOfDay(calendar.timeZone())));

    QWidget window;
    window.resize(1200, 760);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);

    std::printf("platform %s, accessibility %s\n", qPrintable(QGuiApplication::platformName()),
                QAccessible::isActive() ? "on" : "off");
    const Openings day = measure(window, {lastDay, lastDay, {}, {}}, stores, 15);
    print("export sheet, one day (review)", day);
    print("export sheet, its month (records)",
          measure(window, {monthStart, lastDay, {}, {}}, stores, 15));
    if (QAccessible::isActive()) {
        QList<double> sorted = day.milliseconds;
        std::sort(sorted.begin(), sorted.end());
        bench::Goals::all().timeWithin("export sheet: one day, accessibility on: wall time",
                                       sorted[sorted.size() / 2] / 1000.0, 0.3);
        bench::Goals::all().print();
    }
    return 0;
}
