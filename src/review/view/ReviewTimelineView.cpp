#include "review/view/ReviewTimelineView.h"

#include "review/model/ReviewDayPresentation.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewTimelineCommands.h"
#include "review/model/ReviewTimelineRowChanges.h"
#include "review/model/ReviewWorkspace.h"
#include "review/view/ReviewTimelineDelegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <utility>

namespace marrowby {

void ReviewTimelineListModel::setRows(QList<ReviewTimelineItem> items,
                                      QList<ReviewTimelineRow> rows) {
    QList<QUuid> shownIDs;
    shownIDs.reserve(m_rows.size());
    for (const ReviewTimelineRow& row : std::as_const(m_rows))
        shownIDs << row.id;
    QList<QUuid> newIDs;
    newIDs.reserve(rows.size());
    for (const ReviewTimelineRow& row : std::as_const(rows))
        newIDs << row.id;
    const review_timeline::RowChanges changes = review_timeline::rowChanges(shownIDs, newIDs);
    if (changes.replaceAll) {
        beginResetModel();
        m_items = std::move(items);
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // The day's refresh mostly lengthens the last row or two and adds one: only those are
    // announced, so the view (and an assistive technology reading it) keeps every other row,
    // the current row, the selection and the scroll position as they are.
    for (const review_timeline::RowChanges::Range& range : changes.removals) {
        beginRemoveRows({}, range.first, range.last);
        m_items.remove(range.first, range.last - range.first + 1);
        m_rows.remove(range.first, range.last - range.first + 1);
        endRemoveRows();
    }
    for (const review_timeline::RowChanges::Range& range : changes.insertions) {
        beginInsertRows({}, range.first, range.last);
        for (int row = range.first; row <= range.last; ++row) {
            m_items.insert(row, items[row]);
            m_rows.insert(row, rows[row]);
        }
        endInsertRows();
    }
    // A row is shown from its texts alone: an item that changed without changing them (the
    // open block lengthened by less than a minute) is taken over without a repaint.
    QList<int> changed;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (rows[row] != m_rows[row])
            changed.append(int(row));
    }
    m_items = std::move(items);
    m_rows = std::move(rows);
    for (int row : std::as_const(changed))
        emit dataChanged(index(row), index(row));
}

int ReviewTimelineListModel::rowOf(const QUuid& id) const {
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].id == id)
            return int(row);
    }
    return -1;
}

int ReviewTimelineListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ReviewTimelineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ReviewTimelineRow& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.content ? row.content->title : row.caption;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return row.accessibleLabel;
    default:
        return {};
    }
}

Qt::ItemFlags ReviewTimelineListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // Evidence and brief activity are shown, never selected.
    return m_rows[index.row()].isSubject() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                           : Qt::ItemIsEnabled;
}

ReviewTimelineView::ReviewTimelineView(ReviewWorkspace& workspace, QWidget* parent)
    : QListView(parent), m_workspace(workspace), m_rows(new ReviewTimelineListModel(this)) {
    setModel(m_rows);
    setItemDelegate(new ReviewTimelineDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(QStringLiteral("Timeline"));

    ReviewModel* model = m_workspace.model();
    for (auto changed :
         {&ReviewModel::itemsChanged, &ReviewModel::clientsChanged, &ReviewModel::projectsChanged,
          &ReviewModel::namesChanged, &ReviewModel::selectedDayChanged})
        connect(model, changed, this, &ReviewTimelineView::rebuild);
    connect(&m_workspace, &ReviewWorkspace::searchTextChanged, this, &ReviewTimelineView::rebuild);
    connect(model, &ReviewModel::selectedSubjectIDsChanged, this,
            &ReviewTimelineView::showModelSelection);
    connect(&m_workspace, &ReviewWorkspace::scrollRequestChanged, this,
            &ReviewTimelineView::scrollToRequest);
    const auto rowsMoved = [this](const QModelIndex&, int first, int) {
        m_firstMovedRow = std::min(first, m_firstMovedRow.value_or(first));
    };
    // Before the list hears of the change, so that no layout in between goes without it.
    connect(m_rows, &QAbstractItemModel::rowsAboutToBeInserted, this, rowsMoved);
    connect(m_rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, rowsMoved);
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] { m_firstMovedRow.reset(); });
    rebuild();
}

QModelIndex ReviewTimelineView::indexOf(const QUuid& id) const {
    const int row = m_rows->rowOf(id);
    return row < 0 ? QModelIndex() : m_rows->index(row);
}

void ReviewTimelineView::rebuild() {
    const ReviewModel& model = *m_workspace.model();
    const QLocale locale;
    const QTimeZone zone = review_day::timeZone(model.selectedDay());
    QList<ReviewTimelineItem> items =
        review_timeline::visibleItems(model, m_workspace.searchText(), locale);
    QList<ReviewTimelineRow> rows = m_rowTexts.build(model, items, locale, zone);
    m_syncing = true;
    // Rows that come or go are laid out with their insertion or removal, a changed row that
    // needs another height with its change (see dataChanged).
    m_rows->setRows(std::move(items), std::move(rows));
    m_syncing = false;
    showModelSelection();
    // Another day starts at its beginning; a reload of the same day keeps the place.
    if (model.loadedDay() != m_shownDay) {
        m_shownDay = model.loadedDay();
        scrollToTop();
    }
}

void ReviewTimelineView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles) {
    // The list lays out and repaints every row at any change. Rows that keep their height only
    // need repainting themselves: the day's refresh mostly lengthens the last row or two.
    bool sameHeights = topLeft.isValid() && bottomRight.isValid();
    for (int row = topLeft.row(); sameHeights && row <= bottomRight.row(); ++row) {
        const QModelIndex index = m_rows->index(row);
        const QRect shown = rectForIndex(index);
        sameHeights = shown.isValid() && shown.height() == sizeHintForIndex(index).height();
    }
    if (sameHeights) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    } else {
        if (topLeft.isValid())
            m_firstMovedRow = std::min(topLeft.row(), m_firstMovedRow.value_or(topLeft.row()));
        QListView::dataChanged(topLeft, bottomRight, roles);
    }
}

void ReviewTimelineView::doItemsLayout() {
    // The list lays out and repaints every row it shows when a row comes or goes anywhere, even
    // far below the rows in view. Rows above the first one that moved keep their place (the
    // scroll position is kept in pixels), so only the part of the view from that row down is
    // painted again. A layout for anything else (a reset, a new size, a new style) repaints it
    // all, as does one that moves the scroll position; a new size is repainted by its own.
    const std::optional<int> firstMoved = std::exchange(m_firstMovedRow, std::nullopt);
    QWidget* shown = viewport();
    const bool partial = firstMoved && shown->updatesEnabled();
    const int offsetBefore = verticalOffset();
    if (partial)
        shown->setAttribute(Qt::WA_UpdatesDisabled, true);
    QListView::doItemsLayout();
    if (!partial)
        return;
    shown->setAttribute(Qt::WA_UpdatesDisabled, false);
    if (verticalOffset() != offsetBefore) {
        shown->update();
        return;
    }
    const int rows = m_rows->rowCount();
    int top = 0;
    if (*firstMoved < rows)
        top = visualRect(m_rows->index(*firstMoved)).top();
    else if (rows > 0)
        top = visualRect(m_rows->index(rows - 1)).bottom() + 1;
    top = std::max(top, 0);
    if (top < shown->height())
        shown->update(QRect(0, top, shown->width(), shown->height() - top));
}

QSet<QUuid> ReviewTimelineView::selectedIDs() const {
    QSet<QUuid> ids;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (m_rows->rowAt(index.row()).isSubject())
            ids.insert(m_rows->rowAt(index.row()).id);
    }
    return ids;
}

void ReviewTimelineView::showModelSelection() {
    const QSet<QUuid>& ids = m_workspace.model()->selectedSubjectIDs();
    // Already shown (the change came from this list): leave the selection model alone, so a
    // range or toggle gesture in progress keeps its anchor.
    QSet<QUuid> visibleIDs;
    for (const QUuid& id : ids) {
        if (m_rows->rowOf(id) >= 0)
            visibleIDs.insert(id);
    }
    if (visibleIDs == selectedIDs())
        return;
    QItemSelection selection;
    QModelIndex first;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (!ids.contains(m_rows->rowAt(row).id))
            continue;
        const QModelIndex index = m_rows->index(row);
        selection.select(index, index);
        if (!first.isValid())
            first = index;
    }
    // A selection made elsewhere (the day strip, a command) brings its first row into view with
    // the rows around it, not pressed against the list's edge as moving the current row would.
    const bool firstInView =
        first.isValid() && viewport()->rect().contains(visualRect(first), /*proper=*/false);
    m_syncing = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (first.isValid() && !selectionModel()->isSelected(currentIndex()))
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    m_syncing = false;
    if (first.isValid() && !firstInView)
        scrollTo(first, QAbstractItemView::PositionAtCenter);
    viewport()->update();
}

void ReviewTimelineView::selectionChanged(const QItemSelection& selected,
                                          const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    if (m_syncing)
        return;
    m_workspace.model()->setSelectedSubjectIDs(selectedIDs());
}

QItemSelectionModel::SelectionFlags
ReviewTimelineView::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    // A click on evidence or brief activity leaves the selection as it was.
    if (index.isValid() && !m_rows->rowAt(index.row()).isSubject())
        return QItemSelectionModel::NoUpdate;
    return QListView::selectionCommand(index, event);
}

void ReviewTimelineView::keyPressEvent(QKeyEvent* event) {
    std::optional<review_timeline::Key> key;
    switch (event->key()) {
    case Qt::Key_Escape:
        key = review_timeline::Key::escape;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = review_timeline::Key::enter;
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        key = review_timeline::Key::deleteBackward;
        break;
    default:
        break;
    }
    if (key && event->modifiers() == Qt::NoModifier) {
        if (review_timeline::handleKey(m_workspace, *key))
            event->accept();
        else
            event->ignore(); // passes on to the screen and the window
        return;
    }
    QListView::keyPressEvent(event);
}

void ReviewTimelineView::contextMenuEvent(QContextMenuEvent* event) {
    QModelIndex index = indexAt(event->pos());
    if (event->reason() == QContextMenuEvent::Keyboard && !index.isValid())
        index = currentIndex();
    if (!index.isValid()) {
        m_contextMenuItem.reset();
        return;
    }
    m_contextMenuItem = m_rows->itemAt(index.row());
    const ReviewTimelineRow& row = m_rows->rowAt(index.row());
    // The menu acts on the selection, so it must never act on rows the user did not click.
    if (row.isSubject() && !m_workspace.model()->selectedSubjectIDs().contains(row.id))
        m_workspace.model()->setSelectedSubjectIDs({row.id});
    const QPoint globalPos = event->reason() == QContextMenuEvent::Mouse
                                 ? event->globalPos()
                                 : viewport()->mapToGlobal(visualRect(index).center());
    emit contextMenuRequested(globalPos);
}

void ReviewTimelineView::scrollToRequest() {
    const std::optional<ReviewWorkspace::ScrollRequest>& request = m_workspace.scrollRequest();
    if (!request)
        return;
    const QModelIndex index = indexOf(request->id);
    if (index.isValid())
        scrollTo(index, QAbstractItemView::PositionAtCenter);
}

} // namespace marrowby
