/*
 * Runs the whole review screen against an AppEnvironment built from fake services. Capture's fake
 * clock stands on a different day, and the ReviewModel and ReviewWorkspace are owned by the
 * fixture rather than by the screen. SetUp drains pending capture work and stores the catalog's
 * clients and projects. Tests record activity segments through the store's repository, then call
 * show(), which waits until the model has loaded the selected day and the screen settles. They
 * drive the timeline, strip, toolbar, banners and sheets with simulated input. Helpers map rows to
 * screen positions and subject ids, and Painted collects the regions widgets repaint.
 */
#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "capture/CaptureCoordinator.h"
#include "design/EmptyState.h"
#include "design/LocalDataProblemView.h"
#include "engines/ReviewTestData.h"
#include "export/view/ExportSheet.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewScreenTasks.h"
#include "review/model/ReviewWorkspace.h"
#include "review/view/DayStripView.h"
#include "review/view/ReviewBannersView.h"
#include "review/view/ReviewInspectorView.h"
#include "review/view/ReviewRowMenu.h"
#include "review/view/ReviewScreen.h"
#include "review/view/ReviewTimelineView.h"
#include "review/view/ReviewToolbar.h"
#include "store/ActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FixedTimeSource.h"
#include "support/Settle.h"
#include "support/TestCalendars.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace reviewtest;
using namespace Qt::Literals::StringLiterals;
using test::awaitTask;

const QString kEditor = u"org.example.Editor"_s;
const QString kBrowser = u"org.example.Browser"_s;

// What a widget is asked to paint once it is installed as the widget's event filter.
struct Painted : QObject {
    // Union of every repaint region seen, in the filtered widget's own coordinates; count is the
    // number of paint events.
    QRegion region;
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            region += static_cast<QPaintEvent*>(event)->region();
            ++count;
        }
        // Returning false lets each paint event reach the widget, so installing the filter changes
        // nothing about what is drawn.
        return false;
    }
};

// The review screen over a running environment (fake capture on another date, in-memory
// store) and the process's one model and workspace, on the review test day.
class ReviewScreenTest : public ::testing::Test {
protected:
    std::shared_ptr<test::FakeCaptureClock> clock = std::make_shared<test::FakeCaptureClock>(
        test::instantAt("2026-05-04T09:00:00", "Europe/Berlin"));
    test::FakeEnvironmentServices fakes{clock};
    AppEnvironment environment{{true, true, QLocale(QLocale::English, QLocale::UnitedStates)},
                               fakes.services()};
    AppNavigation navigation;
    // The model's clock is fixed at at(8 * 3600): eight hours after the review day's 09:00 offset,
    // which is 17:00.
    ReviewModel model{calendar(), std::make_shared<test::FixedTimeSource>(at(8 * 3600))};
    ReviewWorkspace workspace{&model};
    int settingsOpenings = 0;
    std::unique_ptr<ReviewScreen> screen;
    Catalog catalog;

    void SetUp() override {
        drain();
        // Each client and project save is awaited, so the whole catalog is in the store before any
        // test shows the screen.
        for (const Client& client : catalog.clients)
            awaitTask(environment.store().reviewStore()->saveClient(client));
        for (const Project& project : catalog.projects)
            awaitTask(environment.store().reviewStore()->saveProject(project));
    }
    void TearDown() override {
        // The screen is destroyed before capture shuts down. processEvents() then runs any
        // deletions and events still queued by either.
        screen.reset();
        awaitTask(environment.capture().coordinator()->shutdown());
        QCoreApplication::processEvents();
    }
    void drain() {
        // Events are pumped on both sides of the coordination point, so work queued before it and
        // work it sets off are both run.
        test::pumpEvents();
        awaitTask(environment.capture().coordinator()->coordinationPoint());
        test::pumpEvents();
    }
    void record(const QList<ActivitySegment>& segments) {
        awaitTask(environment.store().repository()->saveSegments(segments));
    }
    // An unassigned editor block, a browser block suggested by a rule, idle, another editor
    // block.
    void seedDay() {
        // Only kBrowser has a rule, so of the three 20-minute work blocks only the browser block
        // is suggested. The idle stretch runs from 2400 to 3000.
        awaitTask(environment.store().reviewStore()->saveAttributionRule(
            rule(id(0xF1), 0, appMatch(kBrowser), catalog.c1, catalog.p1)));
        record({work(id(1), kEditor, 0, 1200, u"notes.txt"_s), work(id(2), kBrowser, 1200, 2400),
                idle(id(3), 2400, 3000), work(id(4), kEditor, 3000, 4200, u"plan.txt"_s)});
    }
    void show() {
        screen = std::make_unique<ReviewScreen>(environment, navigation, workspace,
                                                [this] { ++settingsOpenings; });
        screen->resize(1100, 700);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.loadedDay() == model.selectedDay(); }));
        ASSERT_TRUE(test::settle(std::chrono::milliseconds(10))) << "the screen settles";
    }
    ReviewTimelineView* list() const { return screen->timeline(); }
    QPoint rowCentre(int row) const {
        return list()->visualRect(list()->model()->index(row, 0)).center();
    }
    QUuid rowID(int row) const { return list()->listModel()->rowAt(row).id; }
    // The selection as the view holds it, translated to subject ids so it can be compared with the
    // model's selection.
    QSet<QUuid> viewSelection() const {
        QSet<QUuid> ids;
        for (const QModelIndex& index : list()->selectionModel()->selectedIndexes())
            ids.insert(list()->listModel()->rowAt(index.row()).id);
        return ids;
    }
    void waitForEdits() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isEditing(); }));
        ASSERT_TRUE(test::settle(std::chrono::milliseconds(10))) << "the screen settles";
    }
};

TEST_F(ReviewScreenTest, AnEmptyDaySaysSoAndOffersTheSettings) {
    show();
    EXPECT_TRUE(workspace.isReviewOnScreen());
    EXPECT_EQ(screen->titleLabel()->text(), u"Tuesday, March 10"_s);
    EXPECT_EQ(screen->subtitleLabel()->text(), u"No work recorded yet"_s);
    EXPECT_EQ(screen->currentContent(), screen->noWorkState());
    EXPECT_EQ(screen->noWorkState()->title(), u"No work recorded yet"_s);
    EXPECT_EQ(screen->noWorkState()->message(),
              u"Marrowby starts recording once this computer is in use. Nothing has been "
              u"captured for Tuesday, March 10."_s);
    QTest::mouseClick(screen->openSettingsButton(), Qt::LeftButton);
    EXPECT_EQ(settingsOpenings, 1);
    // Opening the settings leaves the selected day where it was.
    EXPECT_EQ(model.selectedDay(), calendar().day(at(0)));

    screen->hide();
    // Hiding the screen tells the workspace that the review is no longer seen.
    EXPECT_FALSE(workspace.isReviewOnScreen());
}

TEST_F(ReviewScreenTest, TheTimelineShowsEveryRowAndTheSearchFiltersThem) {
    seedDay();
    show();
    EXPECT_EQ(screen->currentContent(), screen->timelinePage());
    EXPECT_EQ(screen->subtitleLabel()->text(),
              u"Needs review · 2 unresolved · 20m assigned · 1h observed"_s);
    ASSERT_EQ(list()->model()->rowCount(), 4);
    EXPECT_EQ(list()->model()->index(2, 0).data(Qt::AccessibleTextRole).toString(),
              u"Idle · 10m"_s);
    // The idle row is shown but cannot be selected.
    EXPECT_FALSE(list()->model()->flags(list()->model()->index(2, 0)) & Qt::ItemIsSelectable);

    QTest::keyClicks(screen->searchField(), u"plan"_s);
    // The search text flows both ways: typing in the field updates the workspace, and setting the
    // workspace's text updates the field.
    EXPECT_EQ(workspace.searchText(), u"plan"_s);
    ASSERT_EQ(list()->model()->rowCount(), 1);
    EXPECT_EQ(rowID(0), model.items()[3].id());
    workspace.setSearchText(u"nothing like it"_s);
    EXPECT_EQ(screen->searchField()->text(), u"nothing like it"_s);
    EXPECT_EQ(list()->model()->rowCount(), 0);
    EXPECT_EQ(screen->currentContent(), screen->timelinePage()) << "no rows, still the timeline";
    workspace.setSearchText(QString());
    EXPECT_EQ(list()->model()->rowCount(), 4);
}

TEST_F(ReviewScreenTest, AReloadRepaintsOnlyTheRowsAndTheStripThatChanged) {
    seedDay();
    show();
    ASSERT_EQ(list()->model()->rowCount(), 4);
    ASSERT_TRUE(test::settle(std::chrono::milliseconds(50))) << "the first paint";
    // The last row's rect is taken before the reload; the repaint must stay inside it.
    const QRect lastRow = list()->visualRect(list()->model()->index(3, 0));
    Painted rows, page, strip;
    list()->viewport()->installEventFilter(&rows);
    screen->timelinePage()->installEventFilter(&page);
    screen->dayStrip()->installEventFilter(&strip);

    // The editor works on: the last block grows by ten minutes and stays the last row.
    record({work(id(5), kEditor, 4200, 4800, u"plan.txt"_s)});
    // The new segment continues the last editor block on the same file, so 3000–4800 becomes one
    // row of 30m rather than a fifth row.
    awaitTask(model.reload());
    ASSERT_TRUE(test::settle(std::chrono::milliseconds(50))) << "the repaint";
    ASSERT_EQ(list()->model()->rowCount(), 4);
    EXPECT_EQ(list()->listModel()->rowAt(3).duration, u"30m"_s);
    EXPECT_GT(rows.count, 0);
    EXPECT_TRUE((rows.region - QRegion(lastRow)).isEmpty())
        << "painted beyond the last row: " << rows.region.boundingRect().height();
    EXPECT_GT(strip.count, 0) << "the strip shows the longer block";
    EXPECT_EQ(page.count, 0) << "the strip paints its own background";
}

TEST_F(ReviewScreenTest, ARowThatComesRepaintsNoRowAboveIt) {
    const struct {
        const char* name;
        double dayOffset; // from the review test day's 09:00
        int blocks;
        bool newRowInView;
    } cases[] = {
        {"a short day: the new last row comes into view", 0, 3, true},
        {"a long day: the new last row lies below the rows in view", 24 * 3600, 40, false},
    };
    // Blocks of ten minutes, the editor and the browser in turn, then one more at the end.
    const auto block = [](const auto& c, int index) {
        // Block i of a case runs 600 s from dayOffset + 600·i. Alternating the apps keeps
        // neighbours apart, as the row counts below expect.
        const double from = c.dayOffset + index * 600.0;
        return work(QUuid::createUuid(), index % 2 ? kBrowser : kEditor, from, from + 600.0);
    };
    for (const auto& c : cases) {
        QList<ActivitySegment> day;
        for (int index = 0; index < c.blocks; ++index)
            day << block(c, index);
        // Both days are recorded before the screen is shown; each case then selects its own day.
        record(day);
    }
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case lies a full day later, so selecting it loads another day.
        const LocalDay day = calendar().day(at(c.dayOffset));
        model.selectDay(day);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.loadedDay() == day; }));
        ASSERT_EQ(list()->model()->rowCount(), c.blocks);
        ASSERT_TRUE(test::settle(std::chrono::milliseconds(50))) << "the day's first paint";
        Painted rows;
        // The filter is installed only after the day's first paint, so it collects only the
        // repaint the reload causes.
        list()->viewport()->installEventFilter(&rows);

        // block(c, c.blocks) adds one block right after the last one; on the short day that is
        // 1800–2400.
        record({block(c, c.blocks)});
        awaitTask(model.reload());
        ASSERT_TRUE(test::settle(std::chrono::milliseconds(50))) << "the repaint";
        list()->viewport()->removeEventFilter(&rows);
        ASSERT_EQ(list()->model()->rowCount(), c.blocks + 1);
        const int newRowTop = list()->visualRect(list()->model()->index(c.blocks, 0)).top();
        // Checks the case's own premise before judging the repaint.
        ASSERT_EQ(newRowTop < list()->viewport()->height(), c.newRowInView);
        // The region above the new row starts one pixel above the viewport and reaches one pixel
        // into the new row. When the row lies below the view, newRowTop exceeds the viewport
        // height, so the whole viewport counts as above.
        const QRect above(0, -1, list()->viewport()->width(), std::max(newRowTop, 0) + 1);
        EXPECT_TRUE(rows.region.intersected(above).isEmpty())
            << "painted above the new row, from y " << rows.region.boundingRect().top();
        EXPECT_EQ(rows.count > 0, c.newRowInView) << "the new row is painted when in view";
    }
}

TEST_F(ReviewScreenTest, UnseenTheReviewDoesNoWorkAndCatchesUpOnceWhenSeenAgain) {
    const struct {
        const char* name;
        void (*leave)(QWidget*);
        void (*comeBack)(QWidget*);
    } cases[] = {
        {"minimised", [](QWidget* window) { window->showMinimized(); },
         [](QWidget* window) { window->showNormal(); }},
        {"hidden (closed to the tray)", [](QWidget* window) { window->hide(); },
         [](QWidget* window) { window->show(); }},
    };
    seedDay();
    show();
    // End of the latest recorded segment; each case records its new block from here.
    double end = 4200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype rowsBefore = model.items().size();
        // Counts how many loads actually happen while the screen is away and after it returns.
        QSignalSpy reloaded(&model, &ReviewModel::itemsChanged);
        c.leave(screen.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.isReviewOnScreen(); }))
            << "the screen is no longer seen";

        // Capture saves a block meanwhile (another application, so it makes a row of its own).
        record({work(QUuid::createUuid(), u"org.example.Terminal"_s, end, end + 600)});
        // The two cases record 4200–4800 and then 5400–6000, leaving a 600 s gap between the
        // terminal blocks.
        end += 1200;
        ASSERT_TRUE(test::settle(std::chrono::milliseconds(50)));
        EXPECT_EQ(reloaded.count(), 0) << "nothing was loaded while unseen";

        c.comeBack(screen.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.items().size() == rowsBefore + 1; }))
            << "seen again, the screen shows the saved block";
        ASSERT_TRUE(test::settle(std::chrono::milliseconds(50)));
        EXPECT_TRUE(workspace.isReviewOnScreen());
        // Only one load happens on return, not one per segment saved while away.
        EXPECT_EQ(reloaded.count(), 1) << "one load catches up";
    }
}

TEST_F(ReviewScreenTest, SelectionGoesBothWaysAndSkipsQuietRows) {
    seedDay();
    show();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{rowID(0)});
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(3));
    EXPECT_EQ(model.selectedSubjectIDs(), (QSet<QUuid>{rowID(0), rowID(3)}));
    // A plain click on the idle row changes nothing, where a click on any other row would replace
    // the selection.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowCentre(2));
    EXPECT_EQ(model.selectedSubjectIDs(), (QSet<QUuid>{rowID(0), rowID(3)}))
        << "the idle row cannot be selected";

    model.setSelectedSubjectIDs({rowID(1)});
    EXPECT_EQ(viewSelection(), QSet<QUuid>{rowID(1)});
    model.setSelectedSubjectIDs({});
    EXPECT_TRUE(viewSelection().isEmpty());

    // Right-clicking a row that is not selected selects it alone first.
    model.setSelectedSubjectIDs({rowID(0), rowID(1)});
    QList<QPoint> requested;
    QObject::connect(list(), &ReviewTimelineView::contextMenuRequested,
                     [&](QPoint position) { requested << position; });
    // A context menu on a row that is already selected keeps the two-row selection.
    QContextMenuEvent onSelected(QContextMenuEvent::Mouse, rowCentre(1),
                                 list()->viewport()->mapToGlobal(rowCentre(1)));
    QCoreApplication::sendEvent(list()->viewport(), &onSelected);
    EXPECT_EQ(model.selectedSubjectIDs(), (QSet<QUuid>{rowID(0), rowID(1)}));
    QContextMenuEvent onOther(QContextMenuEvent::Mouse, rowCentre(3),
                              list()->viewport()->mapToGlobal(rowCentre(3)));
    QCoreApplication::sendEvent(list()->viewport(), &onOther);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{rowID(3)});
    EXPECT_EQ(viewSelection(), QSet<QUuid>{rowID(3)});
    // On the idle row the selection is untouched, but a menu is still requested at the event's
    // global position, making three requests in all.
    QContextMenuEvent onIdle(QContextMenuEvent::Mouse, rowCentre(2),
                             list()->viewport()->mapToGlobal(rowCentre(2)));
    QCoreApplication::sendEvent(list()->viewport(), &onIdle);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{rowID(3)});
    ASSERT_EQ(requested.size(), 3);
    EXPECT_EQ(requested.last(), list()->viewport()->mapToGlobal(rowCentre(2)));
    ASSERT_TRUE(list()->contextMenuItem());
    // The row the last menu was asked for is the idle one, which reports kind evidence.
    EXPECT_EQ(list()->contextMenuItem()->kind(), ReviewTimelineItem::Kind::evidence);
}

TEST_F(ReviewScreenTest, ScrollRequestsBringTheSubjectToTheCentre) {
    // Forty short blocks, every other one unresolved (editor) or suggested (browser).
    awaitTask(environment.store().reviewStore()->saveAttributionRule(
        rule(id(0xF1), 0, appMatch(kBrowser), catalog.c1, catalog.p1)));
    QList<ActivitySegment> segments;
    for (int index = 0; index < 40; ++index)
        segments << work(id(100 + index), index % 2 ? kBrowser : kEditor, index * 300.0,
                         index * 300.0 + 300, QStringLiteral("file %1").arg(index));
    record(segments);
    show();
    ASSERT_EQ(list()->model()->rowCount(), 40);
    const auto centreOf = [&](const QUuid& id) {
        return list()->visualRect(list()->indexOf(id)).center().y();
    };
    const int middle = list()->viewport()->height() / 2;

    model.setSelectedSubjectIDs({rowID(20)});
    workspace.goToUnresolved(1);
    // From row 20 the next unresolved block is row 22, because row 21 is suggested.
    ASSERT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{rowID(22)});
    // Centred means within 40 px of the viewport's middle.
    EXPECT_NEAR(centreOf(rowID(22)), middle, 40);

    list()->scrollToTop();
    // After scrolling to the top, stepping back to row 20 and then forward returns to row 22,
    // which must be centred again.
    workspace.goToUnresolved(-1);
    workspace.goToUnresolved(1); // the same subject again still scrolls
    ASSERT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{rowID(22)});
    EXPECT_NEAR(centreOf(rowID(22)), middle, 40);

    // A reload of the same day that brings another row keeps the place, the selection and the
    // current row, and announces only the new row.
    const int place = list()->verticalScrollBar()->value();
    ASSERT_GT(place, 0);
    ASSERT_EQ(list()->currentIndex().row(), 22);
    QSignalSpy resets(list()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(list()->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy selectionChanges(list()->selectionModel(), &QItemSelectionModel::selectionChanged);
    // id(99) starts where the fortieth block ends, at 12000.
    record({work(id(99), kEditor, 40 * 300.0, 40 * 300.0 + 300)});
    awaitTask(model.reload());
    ASSERT_EQ(list()->model()->rowCount(), 41);
    EXPECT_EQ(list()->verticalScrollBar()->value(), place);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    // rowsInserted passes the parent, the first row and the last row; the one new row arrives at
    // 40, after the 40 existing rows.
    EXPECT_EQ(inserted[0][1].toInt(), 40);
    EXPECT_EQ(selectionChanges.count(), 0);
    EXPECT_EQ(viewSelection(), QSet<QUuid>{rowID(22)});
    EXPECT_EQ(list()->currentIndex().row(), 22);

    // A subject hidden by the search is not scrolled to.
    list()->scrollToTop();
    workspace.setSearchText(QStringLiteral("file 3"));
    const int top = list()->verticalScrollBar()->value();
    workspace.goToUnresolved(1);
    EXPECT_EQ(list()->verticalScrollBar()->value(), top);
}

TEST_F(ReviewScreenTest, AStripClickCentresItsRowWithTheRowsAroundIt) {
    QList<ActivitySegment> segments;
    for (int index = 0; index < 40; ++index)
        segments << work(id(100 + index), kEditor, index * 300.0, index * 300.0 + 240,
                         QStringLiteral("file %1").arg(index));
    record(segments);
    show();
    ASSERT_EQ(list()->model()->rowCount(), 40);
    auto* strip = qobject_cast<DayStripView*>(screen->dayStrip());
    ASSERT_TRUE(strip);
    const int middle = list()->viewport()->height() / 2;
    const auto rowTop = [&](int row) {
        return list()->visualRect(list()->model()->index(row, 0)).top();
    };
    const auto clickBar = [&](int row) {
        // Clicks the bar's centre, checks that the model selected that row, and returns the row's
        // vertical centre in the viewport.
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->barRect(rowID(row)).center().toPoint());
        EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{rowID(row)});
        return list()->visualRect(list()->model()->index(row, 0)).center().y();
    };

    // Far below the rows in view: centred, not at the bottom edge.
    EXPECT_NEAR(clickBar(25), middle, 40);
    // Far above: centred too.
    EXPECT_NEAR(clickBar(6), middle, 40);
    // A row already in view stays where it is.
    const int before = rowTop(8);
    clickBar(8);
    EXPECT_EQ(rowTop(8), before);
    // The last row cannot reach the middle; it is shown whole, at the end of the list.
    clickBar(39);
    EXPECT_TRUE(
        list()->viewport()->rect().contains(list()->visualRect(list()->model()->index(39, 0))));
}

TEST_F(ReviewScreenTest, KeysClearOpenTheInspectorAndSetAside) {
    seedDay();
    show();
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    EXPECT_TRUE(list()->hasFocus()) << "the timeline takes the keys when the screen appears";
    list()->setFocus();
    model.setSelectedSubjectIDs({rowID(0)});
    // Escape with a selection clears it.
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_TRUE(model.selectedSubjectIDs().isEmpty());

    workspace.setInspectorPresented(false);
    EXPECT_FALSE(screen->inspectorColumn()->isVisible());
    model.setSelectedSubjectIDs({rowID(0)});
    // Return with a selection presents the hidden inspector and raises the workspace's focus
    // request count to 1.
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_TRUE(workspace.isInspectorPresented());
    EXPECT_TRUE(screen->inspectorColumn()->isVisible());
    EXPECT_EQ(workspace.inspectorFocusRequest(), 1);

    QTest::keyClick(list(), Qt::Key_Backspace);
    waitForEdits();
    // The wait ends once the model reports three subjects with the first one ignored.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return model.subjects().size() == 3 && model.subjects()[0].block() &&
               model.subjects()[0].block()->review.isIgnored;
    }));
    // A successful set-aside leaves no command notice.
    EXPECT_EQ(workspace.commandNotice(), std::nullopt);

    // Nothing left to set aside: the key passes on to the screen.
    model.setSelectedSubjectIDs({model.subjects()[0].id()});
    int passedOn = 0;
    // Counts key presses that reach the screen; returning false lets each one go on.
    struct Catcher : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress)
                ++*count;
            return false;
        }
    } catcher;
    catcher.count = &passedOn;
    screen->installEventFilter(&catcher);
    QTest::keyClick(list(), Qt::Key_Backspace);
    EXPECT_EQ(passedOn, 1);
    screen->removeEventFilter(&catcher);
}

TEST_F(ReviewScreenTest, BannersResumeCaptureAndOkClearsEveryNotice) {
    seedDay();
    show();
    EXPECT_TRUE(screen->banners()->banners().isEmpty());
    // Capture is paused with no end given, and drain() lets the paused status reach the banners.
    environment.capture().pauseCapture(std::nullopt);
    drain();
    workspace.setCommandNotice(u"Nothing was merged."_s);
    model.setEditNotice(u"Nothing was merged."_s);
    model.setCorrectionNotice(u"Not assigned."_s);
    // Three notices were set, yet only two banners show: capture paused, and one banner for the
    // notices titled with their shared text.
    ASSERT_EQ(screen->banners()->banners().size(), 2);
    EXPECT_EQ(screen->banners()->banners()[0].title, u"Capture paused."_s);
    EXPECT_EQ(screen->banners()->banners()[1].title, u"Nothing was merged."_s);

    QPushButton* ok = screen->banners()->button(ReviewTimelineBanner::Kind::commandNotice);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), u"OK"_s);
    // The single OK clears all three notices, leaving only the capture banner.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(workspace.commandNotice(), std::nullopt);
    EXPECT_EQ(model.editNotice(), std::nullopt);
    EXPECT_EQ(model.correctionNotice(), std::nullopt);
    ASSERT_EQ(screen->banners()->banners().size(), 1);

    QPushButton* resume = screen->banners()->button(ReviewTimelineBanner::Kind::capturePaused);
    ASSERT_TRUE(resume);
    QTest::mouseClick(resume, Qt::LeftButton);
    drain();
    EXPECT_EQ(environment.capture().captureStatus().runtime, CaptureRuntimeState::active());
    EXPECT_TRUE(screen->banners()->banners().isEmpty());
    // With no banners left, the banner area hides.
    EXPECT_FALSE(screen->banners()->isVisible());
}

TEST_F(ReviewScreenTest, WithoutWindowAccessTheBannerChecksAgain) {
    seedDay();
    show();
    // The fake trust check now reports no access; the refresh reads it, and drain() lets the
    // revoked permission reach the banners.
    fakes.trust->trusted = false;
    awaitTask(environment.capture().refreshAccessibilityPermission());
    drain();
    ASSERT_EQ(environment.capture().captureStatus().permission, CapturePermissionState::revoked);
    ASSERT_EQ(screen->banners()->banners().size(), 1);
    EXPECT_EQ(screen->banners()->banners()[0].title, u"Work context is limited"_s);
    QPushButton* check = screen->banners()->button(ReviewTimelineBanner::Kind::limitedContext);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->text(), u"Check Again"_s);

    fakes.trust->trusted = true;
    QTest::mouseClick(check, Qt::LeftButton);
    drain();
    // Check Again prompts exactly once.
    EXPECT_EQ(fakes.trust->promptCount, 1);
    // Each poll drains capture again, because the restored permission may take more than one round
    // to reach the banners.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        drain();
        return screen->banners()->banners().isEmpty();
    }));
}

TEST_F(ReviewScreenTest, AReadyDayShowsTheCompletionStateAndAProblemTheRecoveryView) {
    seedDay();
    show();
    model.setSelectedSubjectIDs({rowID(0), rowID(3)});
    // Assigning the two editor rows leaves nothing unresolved, so the day can then be marked
    // ready.
    awaitTask(model.assign(catalog.c2, catalog.p4, true));
    awaitTask(model.markReadyToBill());
    ASSERT_EQ(model.dayStatus(), ReviewedDayStatus::ready);
    EXPECT_EQ(screen->currentContent(), screen->completionState());
    EXPECT_EQ(screen->completionState()->title(), u"Nothing needs review"_s);
    EXPECT_EQ(screen->completionState()->message(),
              u"Every block on Tuesday, March 10 is assigned and confirmed. This day is ready to "
              u"bill."_s);
    EXPECT_TRUE(screen->subtitleLabel()->text().startsWith(u"Ready to bill · "_s));

    // A problem message takes the place of the completion state.
    model.setProblemMessage(u"The disk is full."_s);
    EXPECT_EQ(screen->currentContent(), screen->problemView());
    EXPECT_EQ(screen->problemView()->message(), u"The disk is full."_s);
    // Retry reads the day again, which clears the problem.
    QTest::mouseClick(screen->problemView()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.problemMessage(); }));
    EXPECT_EQ(screen->currentContent(), screen->completionState());
}

TEST_F(ReviewScreenTest, TheInspectorColumnFollowsTheWorkspaceAndTakesPluggedInWidgets) {
    show();
    EXPECT_TRUE(screen->inspectorColumn()->isVisible());
    // On a 1100 px wide screen, the column stays between 260 and 400 px wide.
    EXPECT_GE(screen->inspectorColumn()->width(), 260);
    EXPECT_LE(screen->inspectorColumn()->width(), 400);
    workspace.toggleInspector();
    EXPECT_FALSE(screen->inspectorColumn()->isVisible());
    workspace.toggleInspector();
    EXPECT_TRUE(screen->inspectorColumn()->isVisible());

    auto* inspector = new QLabel(u"Inspector"_s);
    // Plugged-in widgets are reparented into the screen's own containers: the inspector into the
    // inspector column and the strip into the timeline page.
    screen->setInspector(inspector);
    EXPECT_EQ(screen->inspector(), inspector);
    EXPECT_EQ(inspector->parentWidget(), screen->inspectorColumn());
    auto* toolbar = new QLabel(u"Toolbar"_s);
    screen->setToolbar(toolbar);
    EXPECT_TRUE(screen->isAncestorOf(toolbar));
    auto* strip = new QLabel(u"Strip"_s);
    screen->setDayStrip(strip);
    EXPECT_TRUE(screen->timelinePage()->isAncestorOf(strip));
}

TEST_F(ReviewScreenTest, TheToolbarChangesTheLoadedDayAndTheStripSelectsRows) {
    seedDay();
    show();
    auto* toolbar = qobject_cast<ReviewToolbar*>(screen->toolbar());
    ASSERT_TRUE(toolbar);
    auto* strip = qobject_cast<DayStripView*>(screen->dayStrip());
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->isVisible());
    // A click on the last work block's bar selects that row in both the model and the view.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->barRect(rowID(3)).center().toPoint());
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{rowID(3)});
    EXPECT_EQ(viewSelection(), QSet<QUuid>{rowID(3)});

    const auto loadedDate = [&] {
        // Each day change loads asynchronously, so the helper waits for the load before reading
        // the date.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.loadedDay() == model.selectedDay(); }));
        return calendar().date(model.loadedDay()->start);
    };
    QTest::mouseClick(toolbar->button(ReviewToolbarCommand::nextDay), Qt::LeftButton);
    EXPECT_EQ(loadedDate(), QDate(2026, 3, 11));
    // Nothing was recorded on the following day.
    EXPECT_TRUE(model.items().isEmpty());
    QTest::mouseClick(toolbar->button(ReviewToolbarCommand::previousDay), Qt::LeftButton);
    EXPECT_EQ(loadedDate(), QDate(2026, 3, 10));
    EXPECT_EQ(model.items().size(), 4);

    // The picker: a day earlier with the keyboard, then Return.
    QTest::mouseClick(toolbar->button(ReviewToolbarCommand::dayPicker), Qt::LeftButton);
    ASSERT_TRUE(toolbar->isDayPickerPresented());
    // Opening the picker gives the focus to a widget inside the calendar, which then takes the
    // keys.
    QWidget* grid = QApplication::focusWidget();
    ASSERT_TRUE(grid && toolbar->dayPickerCalendar()->isAncestorOf(grid));
    // Left moves one day before the loaded day, and Return loads it.
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(loadedDate(), QDate(2026, 3, 9));
    toolbar->dayPicker()->close();

    // The day action joins the toolbar's actions.
    auto* dayAction = new QPushButton(u"Mark Ready to Bill"_s);
    screen->setDayAction(dayAction);
    EXPECT_EQ(toolbar->dayAction(), dayAction);
    EXPECT_TRUE(toolbar->isAncestorOf(dayAction));
}

TEST_F(ReviewScreenTest, RowMenusActOnTheSelectionOrOpenTheirSheet) {
    seedDay();
    show();
    // Sends a context menu event to the row, then returns whichever QMenu child of the screen is
    // visible, or null if none is.
    const auto openMenuOn = [&](int row) -> QMenu* {
        QContextMenuEvent event(QContextMenuEvent::Mouse, rowCentre(row),
                                list()->viewport()->mapToGlobal(rowCentre(row)));
        QCoreApplication::sendEvent(list()->viewport(), &event);
        for (QMenu* menu : screen->findChildren<QMenu*>()) {
            if (menu->isVisible())
                return menu;
        }
        return nullptr;
    };
    model.setSelectedSubjectIDs({rowID(0), rowID(1)});
    auto* menu = qobject_cast<ReviewRowMenu*>(openMenuOn(1));
    ASSERT_TRUE(menu);
    // Ignore, chosen from the menu opened on row 1, acts on both selected rows, ids 1 and 2.
    menu->action(ReviewRowMenuModel::Command::ignore)->trigger();
    menu->close();
    waitForEdits();
    EXPECT_TRUE(model.reviews().value(id(1)).isIgnored);
    EXPECT_TRUE(model.reviews().value(id(2)).isIgnored) << "every selected row";

    QMenu* idleMenu = openMenuOn(2);
    ASSERT_TRUE(idleMenu);
    // The idle row's menu offers only one action.
    ASSERT_EQ(idleMenu->actions().size(), 1);
    EXPECT_EQ(idleMenu->actions().first()->text(), u"Convert to Work\u2026"_s);
    idleMenu->actions().first()->trigger();
    idleMenu->close();
    ASSERT_TRUE(workspace.sheet());
    EXPECT_EQ(workspace.sheet()->kind(), ReviewSheet::Kind::convertIdleToWork);
    // The convert sheet's draft starts where the idle stretch starts, at 2400.
    EXPECT_EQ(workspace.sheet()->draft()->start, at(2400));
}

TEST_F(ReviewScreenTest, TheExportSheetOpensOnTheDayAndClosingItReloads) {
    seedDay();
    show();
    EXPECT_TRUE(qobject_cast<ReviewInspectorView*>(screen->inspector()));
    // Setting an export sheet on the workspace makes the screen open an ExportSheet as its child.
    workspace.setSheet(ReviewSheet::exportDay(model.selectedDay()));
    auto* sheet = screen->findChild<ExportSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // A segment recorded meanwhile shows once the sheet is over.
    record({work(id(9), kEditor, 5000, 5600, u"late.txt"_s)});
    // The count is taken before closing, so the reload after the close can be seen adding the late
    // segment.
    const qsizetype before = model.subjects().size();
    sheet->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspace.sheet(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.subjects().size() == before + 1; }));
}

} // namespace
} // namespace marrowby
