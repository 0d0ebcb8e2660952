/*
 * Builds the records screen: a toolbar with client, project and period pickers, export, search and
 * an inspector toggle; a stacked content area that shows a problem view, the day table, a no-match
 * page or a no-history page; a splitter holding the day inspector; and a footer summary. The
 * screen keeps little state of its own: user actions call into RecordsModel, and the model's
 * change signals drive refresh functions that re-read it. m_syncing stops selection changes made
 * by code from being written back into the model. m_fittingColumns separates column resizes made
 * by code from the user's, so automatic fitting stops once the user sizes a column. Period changes
 * run as detached coroutines that hold a QPointer to the model.
 */
#include "records/view/RecordsScreen.h"

#include "app/AppNavigation.h"
#include "app/DetachedTask.h"
#include "design/EmptyState.h"
#include "design/Labels.h"
#include "design/LocalDataProblemView.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "design/Tint.h"
#include "design/ToolbarButton.h"
#include "design/WindowToolbar.h"
#include "domain/CaptureText.h"
#include "records/model/RecordsModel.h"
#include "records/view/CustomPeriodPopover.h"
#include "records/view/RecordsInspector.h"
#include "records/view/RecordsTableModel.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace marrowby {

namespace {

// Cells keep 8 pixels from their column's edges, so right-aligned numbers never run into the
// next column's text.
class RecordsCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two passes so the selection highlight spans the whole cell while the text sits
    // inside the 8 pixel inset.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // The first pass draws only the background, so text and icon are removed here and drawn
        // once, in the second pass.
        background.text.clear();
        background.icon = QIcon();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        QStyleOptionViewItem content = option;
        initStyleOption(&content, index);
        content.rect = option.rect.adjusted(8, 0, -8, 0);
        // The second pass drops the background brush and the focus state so it does not paint the
        // background again or draw a focus frame inside the inset.
        content.backgroundBrush = Qt::NoBrush;
        content.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, content, index);
    }

    // Adds 16 pixels, the 8 pixel inset on both sides, so sizeHintForColumn in fitColumns measures
    // the padded width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(16, 0);
    }
};

// Qt's header draws an ascending sort with its arrow pointing down and a descending one with
// the arrow up, the reverse of what the rows below show: newest first reads downwards. The
// arrow points the way the values run down the column.
class RecordsTableHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

    // What the section's title needs, with room for the sort arrow only where it is drawn (Qt's
    // own hint keeps that room in every section, which would starve the client names).
    int titleWidth(int logicalIndex) const {
        QSize size = sectionSizeFromContents(logicalIndex);
        // For a section without the indicator, takes back the arrow's room: the section's height
        // plus one header margin.
        if (isSortIndicatorShown() && logicalIndex != sortIndicatorSection())
            size.rwidth() -=
                size.height() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        // The title's text width plus a margin on each side is a floor, so removing the arrow's
        // room never cuts into the title; for example, a 40 pixel title with 4 pixel margins needs
        // at least 48.
        const int text = fontMetrics().horizontalAdvance(
            model()->headerData(logicalIndex, orientation()).toString());
        return std::max(size.width(),
                        text + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this));
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // Only the painted arrow is flipped after Qt fills the option; the header's own sort order
        // stays as set, and a section with no indicator passes through unchanged.
        if (option->sortIndicator == QStyleOptionHeader::SortDown)
            option->sortIndicator = QStyleOptionHeader::SortUp;
        else if (option->sortIndicator == QStyleOptionHeader::SortUp)
            option->sortIndicator = QStyleOptionHeader::SortDown;
    }
};

// A flat toolbar button with its symbol, as the review screen's toolbar has them.
QToolButton* toolButton(const QString& symbol, const QString& title, bool showsTitle) {
    auto* button = new QToolButton;
    button->setIcon(SymbolCatalog::icon(symbol));
    button->setIconSize({18, 18});
    button->setAutoRaise(true);
    button->setToolButtonStyle(showsTitle ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    button->setText(title);
    // The title also becomes the accessible name, so a button showing only its icon still has a
    // name for screen readers.
    button->setAccessibleName(title);
    return button;
}

// A combo shows only its current choice, so the name serves as both accessible name and tooltip;
// the minimum width keeps it from shrinking, while AdjustToContents lets it grow to the longest
// item.
QComboBox* picker(const QString& name, int width) {
    auto* combo = new QComboBox;
    combo->setAccessibleName(name);
    combo->setToolTip(name);
    combo->setMinimumWidth(width);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

// Period choices start a reload the screen neither keeps nor awaits; the model outlives
// nothing it needs, and a load that is overtaken stores nothing.
QCoro::Task<> runPeriodChoice(QPointer<RecordsModel> model, RecordsPeriodPreset preset) {
    // The QPointer is null if the model was destroyed before the task ran; then nothing is loaded.
    if (!model)
        co_return;
    switch (preset) {
    case RecordsPeriodPreset::thisMonth:
        co_await model->showThisMonth();
        break;
    case RecordsPeriodPreset::lastMonth:
        co_await model->showLastMonth();
        break;
    case RecordsPeriodPreset::thisYear:
        co_await model->showThisYear();
        break;
    // A custom range is chosen through the popover in choosePeriod, so nothing is loaded here.
    case RecordsPeriodPreset::custom:
        break;
    }
}

QCoro::Task<> runCustomRange(QPointer<RecordsModel> model, LocalDay first, LocalDay last) {
    // The same null check as runPeriodChoice; both days are moved into the model's call.
    if (model)
        co_await model->showCustomRange(std::move(first), std::move(last));
}

} // namespace

// Builds the toolbar, then the content and inspector, then the footer, then wires actions and
// model signals, and finally fills everything once from the model's current state, because the
// signals only report later changes.
RecordsScreen::RecordsScreen(RecordsModel& model, AppNavigation& navigation, QWidget* parent)
    : QWidget(parent), m_model(model), m_navigation(navigation) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Toolbar
    auto* toolbar = new WindowToolbar(records_texts::kTitle, this);
    m_client = picker(records_texts::kClient, 130);
    m_project = picker(records_texts::kProject, 130);
    m_period = picker(records_texts::kPeriod, 110);
    // Each preset's int value is stored as item data, so choosePeriod and refreshPeriodPicker map
    // between an index and a preset through the data rather than by position.
    for (RecordsPeriodPreset preset : allCases<RecordsPeriodPreset>())
        m_period->addItem(recordsPeriodPresetTitle(preset), int(preset));
    m_export = toolButton(QStringLiteral("square.and.arrow.up"), records_texts::kExport, true);
    m_inspectorToggle =
        toolButton(QStringLiteral("sidebar.trailing"), records_texts::kInspector, false);
    m_inspectorToggle->setToolTip(records_texts::kInspectorHelp + QStringLiteral(" (Ctrl+Alt+I)"));
    m_search = new QLineEdit;
    m_search->setPlaceholderText(records_texts::kSearchPrompt);
    m_search->setAccessibleName(records_texts::kSearchPrompt);
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(200);
    m_search
        ->addAction(SymbolCatalog::icon(QStringLiteral("magnifyingglass")),
                    QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Search")); // names the icon for screen readers
    // The pickers go on the toolbar's leading side; export, search and the inspector toggle go on
    // the trailing side, in that order.
    for (QWidget* widget : {static_cast<QWidget*>(m_client), static_cast<QWidget*>(m_project),
                            static_cast<QWidget*>(m_period)})
        toolbar->addAction(widget);
    for (QWidget* widget : {static_cast<QWidget*>(m_export), static_cast<QWidget*>(m_search),
                            static_cast<QWidget*>(m_inspectorToggle)})
        toolbar->addTrailingAction(widget);
    column->addWidget(toolbar);

    // Content and inspector
    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged down to zero width.
    m_splitter->setChildrenCollapsible(false);
    auto* contentHost = new QWidget(m_splitter);
    // Four pages share this stack; refreshContent chooses the one shown.
    m_content = new QStackedLayout(contentHost);

    m_problem = new LocalDataProblemView(QString(), contentHost);
    connect(m_problem, &LocalDataProblemView::retryRequested, this, [this] {
        // Retry is forwarded to onRetry only when a handler is set; otherwise the click does
        // nothing.
        if (onRetry)
            onRetry();
    });
    m_content->addWidget(m_problem);

    m_table = new QTableView(contentHost);
    m_rows = new RecordsTableModel(m_model, m_table);
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single row selection mirrors the model's one selected day ID.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Right-clicks emit customContextMenuRequested, which builds rowMenu.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows are chosen with the arrow keys; Tab leaves the table for the next control.
    m_table->setTabKeyNavigation(false);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setAlternatingRowColors(false);
    m_table->setIconSize(QSize(16, 16));
    // fitColumns casts the horizontal header to RecordsTableHeader, which holds only because this
    // header is installed here.
    m_table->setHorizontalHeader(new RecordsTableHeader(Qt::Horizontal, m_table));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(30);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setMinimumSectionSize(60);
    m_table->setAccessibleName(records_texts::kTitle);
    tint(m_table, QPalette::Base, Palette::windowBackground);
    m_table->setItemDelegate(new RecordsCellDelegate(m_table));
    // The table's filter catches Return and Enter; the viewport's filter catches resizes for
    // fitColumns.
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        // A resize counts as the user's only when it is not made by refreshTable or fitColumns and
        // is not in the clients column, which stretches by itself; from then on fitColumns leaves
        // the widths alone until the set of columns changes.
        if (!m_fittingColumns && section < m_rows->columns().size() &&
            m_rows->columns()[section].column != RecordsColumn::clients)
            m_columnsSizedByUser = true;
    });
    m_content->addWidget(m_table);

    m_noMatch = new QWidget(contentHost);
    auto* noMatchColumn = new QVBoxLayout(m_noMatch);
    // The stretches above and below keep the empty state and the Clear Filters button centred
    // vertically.
    noMatchColumn->addStretch(1);
    noMatchColumn->addWidget(new EmptyState(records_texts::kEmptySymbol,
                                            records_texts::kNoMatchTitle,
                                            records_texts::kNoMatchMessage, m_noMatch));
    m_clearFilters = new ToolbarButton(records_texts::kClearFilters);
    noMatchColumn->addWidget(m_clearFilters, 0, Qt::AlignHCenter);
    noMatchColumn->addStretch(1);
    m_content->addWidget(m_noMatch);

    m_noHistory = new EmptyState(records_texts::kEmptySymbol, records_texts::kNoHistoryTitle,
                                 records_texts::noHistoryMessage(appDisplayName()), contentHost);
    m_content->addWidget(m_noHistory);

    m_inspector = new RecordsInspector(
        m_model, [this] { openSelectedDay(); }, m_splitter);
    m_inspector->setMinimumWidth(260);
    m_inspector->setMaximumWidth(420);
    m_splitter->addWidget(contentHost);
    m_splitter->addWidget(m_inspector);
    // Extra width goes to the table, so the inspector keeps its width when the window grows; 700
    // and 300 only set the first split.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({700, 300});
    m_splitter->setAccessibleName(QStringLiteral("Records and inspector"));
    // Handle 1 is the one between the table and the inspector.
    m_splitter->handle(1)->setAccessibleName(QStringLiteral("Inspector width"));
    column->addWidget(m_splitter, 1);

    // Footer
    m_footer = new QWidget(this);
    m_footer->setAutoFillBackground(true);
    tint(m_footer, QPalette::Window, Palette::toolbarBackground);
    auto* footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(16, 8, 16, 8);
    m_footerText = styledLabel(QString(), TextStyle::caption, Palette::secondaryText, m_footer);
    m_footerText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    footerRow->addWidget(m_footerText);
    footerRow->addStretch(1);
    column->addWidget(m_footer);

    m_popover = new CustomPeriodPopover(this);
    // A custom range reaches the model only when the popover applies it.
    connect(m_popover, &CustomPeriodPopover::applied, this, &RecordsScreen::applyCustomPeriod);

    // Actions
    connect(m_client, &QComboBox::activated, this, [this](int index) {
        // activated fires only for the user's choices, not for setCurrentIndex in refreshToolbar,
        // so rebuilding the picker does not loop back; the "All clients" item has no data, giving
        // an invalid QVariant and so no client filter.
        const QVariant id = m_client->itemData(index);
        m_model.chooseClient(id.isValid() ? std::optional(id.toUuid()) : std::nullopt);
    });
    connect(m_project, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_project->itemData(index);
        // Unlike the client choice, setting the project filter needs an explicit applyFilters
        // call.
        m_model.setProjectFilterID(id.isValid() ? std::optional(id.toUuid()) : std::nullopt);
        m_model.applyFilters();
    });
    connect(m_period, &QComboBox::activated, this, &RecordsScreen::choosePeriod);
    connect(m_export, &QAbstractButton::clicked, this, &RecordsScreen::requestExport);
    connect(m_inspectorToggle, &QAbstractButton::clicked, this,
            [this] { setInspectorPresented(!isInspectorPresented()); });
    // The same key combination is named in the toggle's tooltip.
    auto* inspectorKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), this);
    connect(inspectorKey, &QShortcut::activated, this,
            [this] { setInspectorPresented(!isInspectorPresented()); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Filters are applied on each change of the text, one keystroke at a time.
        m_model.setSearchText(text);
        m_model.applyFilters();
    });
    connect(m_clearFilters, &QPushButton::clicked, this, &RecordsScreen::clearFilters);

    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Clicks outside the known columns are ignored.
        if (section < 0 || section >= m_rows->columns().size())
            return;
        m_model.setSortOrder(
            recordsSortOrderAfterClick(m_model.sortOrder(), m_rows->columns()[section].column));
        m_model.applyFilters();
        // refreshTable then moves the header's indicator to the new first sort key.
        refreshTable();
    });
    connect(m_table, &QTableView::doubleClicked, this, [this] { openSelectedDay(); });
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint& point) {
        // exec blocks until the menu closes; the menu is then deleted later, since it is still
        // returning from its event.
        QMenu* menu = rowMenu();
        menu->exec(m_table->viewport()->mapToGlobal(point));
        menu->deleteLater();
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // While m_syncing is set, the change comes from syncSelectionFromModel or a table
                // refresh and must not be written back.
                if (m_syncing || !current.isValid())
                    return;
                // The day ID is read from column 0, where RecordsTableModel keeps it under
                // DayIDRole.
                m_model.setSelectedDayID(
                    current.siblingAtColumn(0).data(RecordsTableModel::DayIDRole).toString());
            });

    // Model
    connect(&m_model, &RecordsModel::daysChanged, this, [this] {
        // New days can change rows, columns, the shown page, export availability and the totals,
        // so all four parts are refreshed.
        refreshTable();
        refreshContent();
        refreshToolbar();
        refreshFooter();
    });
    connect(&m_model, &RecordsModel::selectedDayIDChanged, this, [this] {
        syncSelectionFromModel();
        refreshToolbar();
    });
    for (auto signal : {&RecordsModel::problemMessageChanged, &RecordsModel::hasAnyHistoryChanged})
        connect(&m_model, signal, this, [this] {
            refreshContent();
            refreshFooter();
        });
    for (auto signal :
         {&RecordsModel::clientFilterIDChanged, &RecordsModel::projectFilterIDChanged})
        connect(&m_model, signal, this, [this] {
            refreshToolbar();
            refreshContent();
        });
    connect(&m_model, &RecordsModel::clientsChanged, this, &RecordsScreen::fillClientPicker);
    connect(&m_model, &RecordsModel::projectsChanged, this, &RecordsScreen::refreshToolbar);
    connect(&m_model, &RecordsModel::rangeChanged, this, &RecordsScreen::refreshPeriodPicker);
    for (auto signal : {&RecordsModel::totalsChanged, &RecordsModel::billingSettingsChanged})
        connect(&m_model, signal, this, &RecordsScreen::refreshFooter);

    // If the model already holds search text, this fires textChanged, which writes the same text
    // back and applies the filters.
    m_search->setText(m_model.searchText());
    fillClientPicker();
    refreshTable();
    refreshContent();
    refreshToolbar();
    refreshFooter();
}

RecordsScreen::~RecordsScreen() = default;

QWidget* RecordsScreen::currentContent() const {
    return m_content->currentWidget();
}

bool RecordsScreen::isInspectorPresented() const {
    // isHidden reports the inspector's own state even while the whole screen is hidden, unlike
    // isVisible.
    return !m_inspector->isHidden();
}

void RecordsScreen::setInspectorPresented(bool presented) {
    m_inspector->setVisible(presented);
}

void RecordsScreen::setExporting(bool exporting) {
    // exportingChanged is emitted only on a real change.
    if (m_isExporting == exporting)
        return;
    m_isExporting = exporting;
    emit exportingChanged(exporting);
}

bool RecordsScreen::isCustomRangePresented() const {
    return m_popover->isVisible();
}

void RecordsScreen::openSelectedDay() {
    // Without a selected day nothing happens.
    if (const std::optional<RecordsDay> day = m_model.selectedDay())
        m_navigation.showReviewDay(day->day);
}

void RecordsScreen::clearFilters() {
    // Clearing goes through chooseClient with no client; the search field is not touched here.
    m_model.chooseClient(std::nullopt);
}

void RecordsScreen::requestExport() {
    // Only sets the exporting state and emits exportingChanged; nothing here performs the export.
    if (m_model.canExport())
        setExporting(true);
}

void RecordsScreen::choosePeriod(int presetIndex) {
    const auto preset = RecordsPeriodPreset(m_period->itemData(presetIndex).toInt());
    if (preset != RecordsPeriodPreset::custom) {
        // The picker is reset at once to the model's current preset; rangeChanged updates it again
        // once the load has finished.
        startDetached(runPeriodChoice(&m_model, preset), "Choosing a records period");
        refreshPeriodPicker();
        return;
    }
    const CalendarContext& calendar = m_model.calendarContext();
    // The popover starts on the current range's first and last dates.
    m_popover->setDates(calendar.date(m_model.rangeStart().start),
                        calendar.date(m_model.rangeEnd().start));
    // The popover hangs under the footer; without history there is no footer, so it opens
    // from the toolbar's Period picker instead.
    const bool fromFooter = m_footer->isVisibleTo(this);
    // The picker stays on the model's current preset until a custom range is actually applied.
    refreshPeriodPicker();
    // Opened once the picker's own popup has closed, which would otherwise close this one too.
    QTimer::singleShot(0, m_popover, [this, fromFooter] {
        m_popover->popUp(fromFooter ? m_footer : m_period, fromFooter);
    });
}

void RecordsScreen::applyCustomPeriod(QDate from, QDate to) {
    const CalendarContext& calendar = m_model.calendarContext();
    // Both dates become LocalDays through the model's calendar before the load starts.
    startDetached(runCustomRange(&m_model, calendar.dayOfDate(from), calendar.dayOfDate(to)),
                  "Choosing a records period");
}

// The menu is built fresh on each request, so both actions reflect the current selection and
// canExport; the caller deletes it.
QMenu* RecordsScreen::rowMenu() {
    auto* menu = new QMenu(this);
    QAction* open = menu->addAction(records_texts::kOpenInReview);
    open->setEnabled(m_model.selectedDay().has_value());
    connect(open, &QAction::triggered, this, &RecordsScreen::openSelectedDay);
    menu->addSeparator();
    QAction* exporting = menu->addAction(records_texts::kExportEllipsis);
    exporting->setEnabled(m_model.canExport());
    connect(exporting, &QAction::triggered, this, &RecordsScreen::requestExport);
    return menu;
}

bool RecordsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table->viewport() && event->type() == QEvent::Resize) {
        // The resize still goes on to the viewport; fitting only reacts to it.
        fitColumns();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Return or Enter with no modifiers opens the day; other keys keep the table's own
        // handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // Without a selected day the key is not ours: it goes on to the window.
            if (!m_model.selectedDay())
                return false;
            openSelectedDay();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecordsScreen::refreshContent() {
    // A problem message takes priority over every content state.
    if (const auto& problem = m_model.problemMessage()) {
        m_problem->setMessage(*problem);
        m_content->setCurrentWidget(m_problem);
        return;
    }
    switch (m_model.contentState()) {
    case RecordsContentState::list:
        m_content->setCurrentWidget(m_table);
        break;
    case RecordsContentState::noMatches:
        // The Clear Filters button is shown only when some filter is active.
        m_clearFilters->setVisible(m_model.hasActiveFilters());
        m_content->setCurrentWidget(m_noMatch);
        break;
    case RecordsContentState::noHistory:
        m_content->setCurrentWidget(m_noHistory);
        break;
    }
}

void RecordsScreen::refreshTable() {
    // Resetting the rows can move the current row; m_syncing keeps that from changing the model's
    // selection.
    m_syncing = true;
    // Compared before refresh replaces the columns; when, for example, the amount column appears
    // or goes away, the user's column widths are given up and fitting starts again.
    const bool columnsChanged = m_rows->columns() != recordsColumns(m_model.showsAmountColumn());
    m_rows->refresh();
    QHeaderView* header = m_table->horizontalHeader();
    const QList<RecordsColumnSpec>& columns = m_rows->columns();
    m_fittingColumns = true;
    for (int section = 0; section < columns.size(); ++section) {
        // The clients column stretches to take the remaining width; the others are sized by
        // fitColumns or the user.
        header->setSectionResizeMode(section, columns[section].column == RecordsColumn::clients
                                                  ? QHeaderView::Stretch
                                                  : QHeaderView::Interactive);
    }
    m_fittingColumns = false;
    if (columnsChanged)
        m_columnsSizedByUser = false;
    // With no sort keys, or a first key whose column is not shown, the indicator stays at -1,
    // which hides the arrow.
    int indicator = -1;
    Qt::SortOrder order = Qt::DescendingOrder;
    if (!m_model.sortOrder().isEmpty()) {
        const RecordsSortKey& first = m_model.sortOrder().first();
        for (int section = 0; section < columns.size(); ++section) {
            if (columns[section].column == first.column)
                indicator = section;
        }
        order = first.ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
    header->setSortIndicator(indicator, order);
    m_syncing = false;
    // Fitting and selection run after m_syncing is cleared, and each sets its own guard.
    fitColumns();
    syncSelectionFromModel();
}

void RecordsScreen::fitColumns() {
    // Once the user has sized a column, the widths stay theirs until refreshTable sees the columns
    // change.
    if (m_columnsSizedByUser)
        return;
    const QList<RecordsColumnSpec>& columns = m_rows->columns();
    QHeaderView* header = m_table->horizontalHeader();
    // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, so it is
    // called through the base class.
    const QAbstractItemView* cells = m_table; // where the cells' widths are public
    const auto* titles = static_cast<const RecordsTableHeader*>(header);
    QHash<RecordsColumn, int> content;
    // Each column's need is the larger of its widest cell and its title; recordsColumnWidths then
    // shares out the viewport's width.
    for (int section = 0; section < columns.size(); ++section) {
        content.insert(columns[section].column,
                       std::max(cells->sizeHintForColumn(section), titles->titleWidth(section)));
    }
    const QList<int> widths = recordsColumnWidths(columns, m_table->viewport()->width(), content);
    // The guard keeps these resizes from counting as the user's in sectionResized.
    m_fittingColumns = true;
    for (int section = 0; section < columns.size(); ++section) {
        // The clients column is skipped because it stretches; others are resized only when their
        // width differs, which avoids needless resize signals.
        if (columns[section].column != RecordsColumn::clients &&
            header->sectionSize(section) != widths[section])
            header->resizeSection(section, widths[section]);
    }
    m_fittingColumns = false;
}

void RecordsScreen::syncSelectionFromModel() {
    m_syncing = true;
    // A selected day that is filtered out of the rows gives -1, and the table then shows no
    // selection.
    const int row = m_model.selectedDayID() ? m_rows->rowOf(*m_model.selectedDayID()) : -1;
    if (row >= 0) {
        const QModelIndex index = m_rows->index(row, 0);
        m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        // Scrolls so the selected row is in view.
        m_table->scrollTo(index);
    } else {
        m_table->selectionModel()->clear();
    }
    m_syncing = false;
}

void RecordsScreen::fillClientPicker() {
    // Clearing the picker loses its current index, so refreshToolbar sets it again from the
    // model's filter.
    m_client->clear();
    m_client->addItem(records_texts::kAllClients);
    for (const Client& client : m_model.clients())
        m_client->addItem(client.name, client.id);
    refreshToolbar();
}

void RecordsScreen::fillProjectPicker() {
    m_project->clear();
    m_project->addItem(records_texts::kAllProjects);
    // Rebuilt on every refreshToolbar call; the first item has no data and stands for no project
    // filter.
    for (const Project& project : m_model.projectChoices())
        m_project->addItem(project.name, project.id);
}

void RecordsScreen::refreshPeriodPicker() {
    const int index = m_period->findData(int(m_model.periodPreset()));
    // setCurrentIndex does not emit activated, so this never starts a period choice.
    if (m_period->currentIndex() != index)
        m_period->setCurrentIndex(index);
}

void RecordsScreen::refreshToolbar() {
    const auto& clientFilter = m_model.clientFilterID();
    const int clientIndex = clientFilter ? m_client->findData(*clientFilter) : 0;
    // findData gives -1 when the filtered client is not in the picker; max then falls back to "All
    // clients".
    m_client->setCurrentIndex(std::max(clientIndex, 0));

    fillProjectPicker();
    const auto& projectFilter = m_model.projectFilterID();
    const int projectIndex = projectFilter ? m_project->findData(*projectFilter) : 0;
    m_project->setCurrentIndex(std::max(projectIndex, 0));
    const bool projectEnabled = m_model.offersProjectFilter();
    m_project->setEnabled(projectEnabled);
    m_project->setToolTip(projectEnabled ? records_texts::kProject
                                         : records_texts::kProjectDisabledHelp);

    const bool canExport = m_model.canExport();
    m_export->setEnabled(canExport);
    m_export->setToolTip(canExport ? records_texts::kExportHelp
                                   : records_texts::kExportDisabledHelp);
    refreshPeriodPicker();
}

void RecordsScreen::refreshFooter() {
    // Without history the footer is hidden, which also makes the custom period popover open from
    // the Period picker.
    const bool shown = m_model.contentState() != RecordsContentState::noHistory;
    m_footer->setVisible(shown);
    m_footerText->setText(m_model.footerSummary());
}

} // namespace marrowby
