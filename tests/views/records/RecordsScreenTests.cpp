/*
 * Widget tests for the records screen over a `RecordsModel` backed by the fixture's test store.
 * They cover opening a day in review by double-click, Return and the row menu, then filters and
 * search, the empty states and the problem view. They also cover the inspector, column widths, the
 * sort arrow and the custom period popover. `addHistory` writes two worked days. `show` loads the
 * model before building the screen, so the screen starts from loaded days. `rowRect` gives a row's
 * first cell in viewport coordinates for mouse events. Most checks drive the widgets and then read
 * the model or the navigation, and a few set the model directly and read the widgets.
 */
#include "app/AppNavigation.h"
#include "design/EmptyState.h"
#include "design/LocalDataProblemView.h"
#include "records/view/CustomPeriodPopover.h"
#include "records/view/RecordsInspector.h"
#include "records/view/RecordsScreen.h"
#include "records/view/RecordsTableModel.h"
#include "support/ObservedReviewStore.h"
#include "support/RecordsTesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::awaitTask;
using test::unowned;

// The records screen over the model's store, with reviewed work of Acme on the 10th and of
// Globex on the 12th once a test adds its history.
class RecordsScreenTest : public test::RecordsStoreTest {
protected:
    AppNavigation navigation;
    std::unique_ptr<RecordsScreen> screen;

    // Writes one hour on the 10th and two hours on the 12th, under different clients' projects.
    void addHistory() {
        work(march(10), "09:00", "10:00", website);
        work(march(12), "09:00", "11:00", mobile);
    }
    void show() {
        awaitTask(model.load());
        screen = std::make_unique<RecordsScreen>(model, navigation);
        screen->resize(1100, 640);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    // Column 0 of the row, in the table viewport's coordinates, which is where mouse events must
    // be sent.
    QRect rowRect(int row) const {
        return screen->table()->visualRect(screen->tableModel()->index(row, 0));
    }
};

// Rows run newest first, so row 1 is the 10th. Three paths must each request that day in review: a
// double-click, Return on the focused table and the row menu's first action.
TEST_F(RecordsScreenTest, DoubleClickReturnAndTheRowMenuOpenTheSelectedDayInReview) {
    addHistory();
    show();
    ASSERT_EQ(screen->currentContent(), screen->table());
    QTableView* table = screen->table();

    // A single click only selects the day and does not navigate.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowRect(1).center());
    EXPECT_EQ(model.selectedDayID(), march(10).id()) << "clicking a row selects its day";
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rowRect(1).center());
    EXPECT_EQ(navigation.requestedReviewDay(), march(10));
    EXPECT_EQ(navigation.destination(), SidebarDestination::review);

    // Clears the earlier request and leaves review, so the Return check starts from nothing.
    navigation.setRequestedReviewDay(std::nullopt);
    navigation.navigate(SidebarDestination::records);
    // The day is selected through the model rather than by a click, and the table must follow it.
    model.setSelectedDayID(march(12).id());
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(navigation.requestedReviewDay(), march(12));

    navigation.setRequestedReviewDay(std::nullopt);
    // The menu is held in a `unique_ptr`, so it is deleted when the test ends.
    std::unique_ptr<QMenu> menu(screen->rowMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open in Review"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Export…"));
    actions[0]->trigger();
    EXPECT_EQ(navigation.requestedReviewDay(), march(12));
    // The spy is attached before the Export action fires, so it sees exactly one change.
    QSignalSpy exporting(screen.get(), &RecordsScreen::exportingChanged);
    actions[2]->trigger();
    EXPECT_TRUE(screen->isExporting());
    EXPECT_EQ(exporting.count(), 1);

    // Without a selected day Return is not the table's: it goes on to the screen.
    navigation.setRequestedReviewDay(std::nullopt);
    model.setSelectedDayID(std::nullopt);
    std::unique_ptr<QMenu> disabledMenu(screen->rowMenu());
    EXPECT_FALSE(disabledMenu->actions()[0]->isEnabled());
    // The key event is sent straight to the table so its acceptance can be read afterwards.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &press);
    // Left unaccepted, the event passes on to the screen.
    EXPECT_FALSE(press.isAccepted());
    EXPECT_EQ(navigation.requestedReviewDay(), std::nullopt);
}

// Clearing filters removes the client and project filters but keeps the search text, and a search
// alone never offers to clear filters.
TEST_F(RecordsScreenTest, ClearFiltersListsTheDaysAgainButKeepsTheSearch) {
    addHistory();
    show();
    // Acme's projects under Globex: nothing matches.
    model.setClientFilterID(globex.id);
    model.setProjectFilterID(website.id);
    model.applyFilters();
    ASSERT_EQ(screen->currentContent(), screen->noMatchState());
    EXPECT_TRUE(screen->clearFiltersButton()->isVisibleTo(screen.get()));
    // The footer stays visible with zero totals while filters hide every day, and Export is
    // disabled.
    EXPECT_TRUE(screen->footer()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->footerText()->text(),
              QStringLiteral("0 days · 0m · Amount: — (currency not set)"));
    EXPECT_FALSE(screen->exportButton()->isEnabled());

    // The search is typed before clearing, so the one remaining row is the day the search matches.
    screen->searchField()->setText(QStringLiteral("globex"));
    QTest::mouseClick(screen->clearFiltersButton(), Qt::LeftButton);
    EXPECT_EQ(model.clientFilterID(), std::nullopt);
    EXPECT_EQ(model.projectFilterID(), std::nullopt);
    EXPECT_EQ(model.searchText(), QStringLiteral("globex"));
    ASSERT_EQ(screen->currentContent(), screen->table());
    EXPECT_EQ(screen->tableModel()->rowCount(), 1);

    screen->searchField()->setText(QStringLiteral("nothing like this"));
    // A search that matches nothing shows the no-match state, but without the clear-filters
    // button.
    EXPECT_EQ(screen->currentContent(), screen->noMatchState());
    EXPECT_FALSE(screen->clearFiltersButton()->isVisibleTo(screen.get()))
        << "a search alone is not a filter";
}

// A project filter is set first, so choosing a client must be what clears it.
TEST_F(RecordsScreenTest, ChoosingAClientClearsTheProjectAndTheProjectMenuFollowsIt) {
    addHistory();
    show();
    model.setProjectFilterID(mobile.id);
    model.applyFilters();
    QComboBox* client = screen->clientPicker();
    // "All Clients" plus the two clients with history.
    ASSERT_EQ(client->count(), 3);
    EXPECT_EQ(client->itemText(0), QStringLiteral("All Clients"));
    const int acmeIndex = client->findText(QStringLiteral("Acme"));
    // Emits `activated` as a user's choice would, without opening the popup.
    emit client->activated(acmeIndex);
    EXPECT_EQ(model.clientFilterID(), acme.id);
    EXPECT_EQ(model.projectFilterID(), std::nullopt);
    // "All" plus the client's two projects, sorted by name, which puts "Support" at index 1 and
    // the website project at index 2.
    ASSERT_EQ(screen->projectPicker()->count(), 3);
    EXPECT_EQ(screen->projectPicker()->itemText(1), QStringLiteral("Support")) << "by name";
    EXPECT_EQ(screen->tableModel()->rowCount(), 1);

    emit screen->projectPicker()->activated(2);
    EXPECT_EQ(model.projectFilterID(), website.id);
    EXPECT_EQ(model.clientFilterID(), acme.id);
}

// With no history the screen shows its no-history state and hides the footer. The inspector
// shortcut, the custom period and the problem view are then checked on the same screen.
TEST_F(RecordsScreenTest, EmptyStatesAndTheProblemView) {
    show();
    EXPECT_EQ(screen->currentContent(), screen->noHistoryState());
    EXPECT_EQ(screen->noHistoryState()->title(), QStringLiteral("No history yet"));
    EXPECT_TRUE(
        screen->noHistoryState()->message().startsWith(QStringLiteral("Days appear here as ")));
    EXPECT_FALSE(screen->footer()->isVisibleTo(screen.get()));
    {
        RecordsModel unloaded{data.calendar(), clock};
        RecordsScreen bare(unloaded, navigation);
        EXPECT_FALSE(bare.projectPicker()->isEnabled()) << "no client chosen and no projects";
    }
    // The shortcut toggles the inspector: it starts presented, so the first press hides it and the
    // second shows it again.
    QTest::keyClick(screen->searchField(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(screen->isInspectorPresented());
    QTest::keyClick(screen->searchField(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(screen->isInspectorPresented());

    // "Custom…" still opens its popover without history: from the toolbar.
    screen->choosePeriod(screen->periodPicker()->findData(int(RecordsPeriodPreset::custom)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isCustomRangePresented(); }));
    // Dismissing the popover leaves the period that was chosen before it.
    screen->customPeriodPopover()->reject();
    EXPECT_EQ(screen->periodPicker()->currentText(), QStringLiteral("This Month"));

    addHistory();
    // Reloading after history is added switches the content to the table.
    awaitTask(model.load());
    ASSERT_EQ(screen->currentContent(), screen->table());

    // A failed load shows the problem view, even with days still listed behind it.
    test::ObservedReviewStore observed(review);
    auto failing = unowned(observed);
    // Four stores are routed through the observed wrapper so that a named fetch can be made to
    // fail. The segments store and the plain review store are passed through unwrapped.
    model.setStores(
        {unowned(*memory.segments), failing, failing, failing, failing, unowned(review)});
    // Only `fetchProjects` fails, and that is enough for the whole load to show the problem view.
    observed.failing.insert(QStringLiteral("fetchProjects"));
    awaitTask(model.load());
    EXPECT_EQ(screen->currentContent(), screen->problemView());
    EXPECT_EQ(screen->problemView()->message(), QStringLiteral("The disk is full."));
    // Days from the earlier load are kept behind the problem view.
    EXPECT_FALSE(model.days().isEmpty());
}

// With EUR set and Acme billed at 100 an hour, the one hour on the 10th shows as €100.00. With no
// day selected, the inspector drops its open button and shows an empty state.
TEST_F(RecordsScreenTest, InspectorShowsTheSelectedDayOrAsksForOne) {
    addHistory();
    awaitTask(review.saveBillingSettings(
        BillingSettings{BillingCurrency::fromText(u"EUR"), std::nullopt}));
    awaitTask(review.saveClientBilling(ClientBillingDefaults{Decimal(100), std::nullopt}, acme.id));
    show();
    model.setSelectedDayID(march(10).id());
    RecordsInspector* inspector = screen->inspector();
    const QStringList texts = inspector->shownTexts();
    for (const char* expected :
         {"Status", "Needs review", "Totals", "Acme / Website", "1h 00m", "€100.00", "Duration",
          "Amount", "Export history", "This day has not been exported."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // The tracked row is left out while tracked time equals billed time.
    EXPECT_FALSE(texts.contains(QStringLiteral("Tracked"))) << "tracked equals billed";
    ASSERT_NE(inspector->openButton(), nullptr);
    QTest::mouseClick(inspector->openButton(), Qt::LeftButton);
    EXPECT_EQ(navigation.requestedReviewDay(), march(10));

    model.setSelectedDayID(std::nullopt);
    // With no selection the open button is gone, not merely disabled.
    EXPECT_EQ(inspector->openButton(), nullptr);
    EXPECT_TRUE(inspector->emptyState()->isVisibleTo(inspector));
    EXPECT_EQ(inspector->emptyState()->title(), QStringLiteral("No day selected"));
}

// A long client and project name must wrap in the inspector rather than be cut, and in the list
// its cell's tooltip repeats the full text.
TEST_F(RecordsScreenTest, ALongAccountNameIsReadInFullInTheInspectorAndOnHoverInTheList) {
    const Client contoso{QUuid::createUuid(), QStringLiteral("Contoso Health"), false,
                         std::nullopt};
    const Project audit{QUuid::createUuid(), contoso.id,
                        QStringLiteral("Patient portal web accessibility audit"), true, false};
    awaitTask(review.saveClient(contoso));
    awaitTask(review.saveProject(audit));
    work(march(10), "09:00", "10:00", audit);
    show();
    model.setSelectedDayID(march(10).id());
    const QString account =
        QStringLiteral("Contoso Health / Patient portal web accessibility audit");
    QLabel* name = nullptr;
    // Finds the label by its exact combined text. If several labels match, the last one found is
    // kept.
    for (QLabel* label : screen->inspector()->findChildren<QLabel*>())
        if (label->text() == account)
            name = label;
    ASSERT_TRUE(name);
    // Wrapped onto more lines, never cut.
    EXPECT_TRUE(name->wordWrap());
    // A height at least that needed for its width means no wrapped line is clipped.
    EXPECT_GE(name->height(), name->heightForWidth(name->width()));

    // Finds the "Clients" column by its header title, giving -1 when no header matches.
    const int clients = [&] {
        for (int column = 0; column < screen->tableModel()->columnCount(); ++column)
            if (screen->tableModel()
                    ->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                    .toString() == QStringLiteral("Clients"))
                return column;
        return -1;
    }();
    ASSERT_GE(clients, 0);
    QModelIndex cell;
    // The row is matched by its day ID, because the row order is not assumed here.
    for (int row = 0; row < screen->tableModel()->rowCount(); ++row)
        if (screen->tableModel()->index(row, 0).data(RecordsTableModel::DayIDRole).toString() ==
            march(10).id())
            cell = screen->tableModel()->index(row, clients);
    ASSERT_TRUE(cell.isValid());
    EXPECT_TRUE(cell.data(Qt::DisplayRole).toString().contains(QStringLiteral("Contoso Health")));
    // The tooltip carries the full display text for when the cell is too narrow.
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), cell.data(Qt::DisplayRole).toString());
}

// Records the sort arrows a header asks its style to draw.
class SortArrowRecorder : public QProxyStyle {
public:
    // Filled from a `const` override, hence the `const_cast` below.
    QList<QStyleOptionHeader::SortIndicator> drawn;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorHeaderArrow)
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option))
                const_cast<SortArrowRecorder*>(this)->drawn.append(header->sortIndicator);
        // Still draws through the base style, so the header paints as usual.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// In a narrowed table, the status column must fit its widest badge and little more. The clients
// column must fit the longest names, and all columns must fit the viewport. The date sort arrow
// must match the row order before and after a click.
TEST_F(RecordsScreenTest, NamesGetTheRoomStatusLeavesAndTheArrowPointsTheWayTheRowsRun) {
    const Client contoso{QUuid::createUuid(), QStringLiteral("Contoso Health"), false,
                         std::nullopt};
    const Project portal{QUuid::createUuid(), contoso.id, QStringLiteral("Patient portal"), true,
                         false};
    awaitTask(review.saveClient(contoso));
    awaitTask(review.saveProject(portal));
    addHistory();
    work(march(12), "13:00", "14:00", portal);
    show();
    // Placed after `show` so the narrower size replaces the 1100 px width set there.
    screen->resize(1000, 640); // the inspector open beside a narrow table
    ASSERT_TRUE(QTest::qWaitFor([this] { return screen->size() == QSize(1000, 640); }))
        << "the screen takes its new size";
    // Lays the table out at that size now; the columns are fitted as its viewport resizes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTableView* table = screen->table();
    QHeaderView* header = table->horizontalHeader();
    const auto columnTitled = [this](const char* title) {
        for (int column = 0; column < screen->tableModel()->columnCount(); ++column)
            if (screen->tableModel()
                    ->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                    .toString() == QLatin1String(title))
                return column;
        return -1;
    };
    const int status = columnTitled("Status");
    const int clients = columnTitled("Clients");
    const int date = columnTitled("Date");
    ASSERT_GE(status, 0);
    ASSERT_GE(clients, 0);
    ASSERT_GE(date, 0);
    // "Needs review" is the widest badge listed: the column holds it and no more.
    const QFontMetrics metrics(table->font());
    // The status column must stay below 183 px and be at least the "Needs review" text width plus
    // 32.
    EXPECT_LT(header->sectionSize(status), 183);
    EXPECT_GE(header->sectionSize(status),
              metrics.horizontalAdvance(QStringLiteral("Needs review")) + 16 + 16);
    // The names of the day with two clients are read whole.
    QString names;
    for (int row = 0; row < screen->tableModel()->rowCount(); ++row)
        names = std::max(names, screen->tableModel()->index(row, clients).data().toString(),
                         [](const QString& a, const QString& b) { return a.size() < b.size(); });
    EXPECT_EQ(names, QStringLiteral("Globex, Contoso Health"));
    EXPECT_GE(header->sectionSize(clients), metrics.horizontalAdvance(names) + 16);
    int total = 0;
    for (int column = 0; column < header->count(); ++column)
        total += header->sectionSize(column);
    // The sum of all sections must not exceed the viewport width.
    EXPECT_LE(total, table->viewport()->width()) << "no column runs out of sight";

    // Newest first: the arrow points down; after a click, oldest first, up.
    SortArrowRecorder style;
    header->setStyle(&style);
    // `grab()` paints the header offscreen, which makes it call the recording style.
    header->grab();
    EXPECT_EQ(style.drawn, QList{QStyleOptionHeader::SortDown});
    // A click 10 px into the date section's header reverses the sort.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(date) + 10, header->height() / 2));
    style.drawn.clear();
    header->grab();
    EXPECT_EQ(style.drawn, QList{QStyleOptionHeader::SortUp});
    // After the reverse the oldest day, the 10th, comes first in the model.
    EXPECT_EQ(model.days().first().day, march(10));
    // Resets the style before the local recorder is destroyed, so the header never keeps a pointer
    // to it.
    header->setStyle(nullptr);
}

// The custom period popover opens on the current range, the 1st to the 20th. Escape leaves the
// range unchanged. Applying reversed dates, 12th then 11th, sets the range from the 11th to the
// 12th, which leaves only the 12th listed.
TEST_F(RecordsScreenTest, CustomPeriodOpensOnTheRangeEscapeKeepsItReturnApplies) {
    addHistory();
    show();
    const int custom = screen->periodPicker()->findData(int(RecordsPeriodPreset::custom));
    screen->choosePeriod(custom);
    CustomPeriodPopover* popover = screen->customPeriodPopover();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isCustomRangePresented(); }));
    EXPECT_EQ(popover->from(), QDate(2026, 3, 1));
    EXPECT_EQ(popover->to(), QDate(2026, 3, 20));
    // Escape closes the popover without applying its dates.
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_FALSE(screen->isCustomRangePresented());
    EXPECT_EQ(model.rangeStart(), march(1));

    screen->choosePeriod(custom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isCustomRangePresented(); }));
    // Dates entered in reverse order.
    popover->setDates(QDate(2026, 3, 12), QDate(2026, 3, 11));
    // Return on the Apply button applies the dates.
    QTest::keyClick(popover->applyButton(), Qt::Key_Return);
    EXPECT_FALSE(screen->isCustomRangePresented());
    // The model orders the range: its start becomes the 11th and its end the 12th.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rangeStart() == march(11); }));
    EXPECT_EQ(model.rangeEnd(), march(12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.days().size() == 1; }));
    // After applying, the picker shows the custom entry rather than a preset.
    EXPECT_EQ(screen->periodPicker()->currentText(), QStringLiteral("Custom…"));
}

} // namespace
} // namespace marrowby
