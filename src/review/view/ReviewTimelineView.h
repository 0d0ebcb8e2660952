#pragma once

#include "review/model/ReviewTimelineItem.h"
#include "review/model/ReviewTimelineRow.h"

#include <QAbstractListModel>
#include <QListView>
#include <optional>

namespace marrowby {

class ReviewWorkspace;

// The rows of the timeline list, each computed from the review model once per rebuild.
class ReviewTimelineListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<ReviewTimelineItem> items, QList<ReviewTimelineRow> rows);
    const ReviewTimelineRow& rowAt(int row) const { return m_rows[row]; }
    const ReviewTimelineItem& itemAt(int row) const { return m_items[row]; }
    // The list row of an identifier; -1 when it is not shown.
    int rowOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ReviewTimelineItem> m_items;
    QList<ReviewTimelineRow> m_rows;
};

// The timeline of the selected day: one row per item the search lets through, the selection
// kept equal to the model's both ways (only blocks and reviewed items can be selected), Escape,
// Return and Delete handled as the review commands say, and scroll requests brought to the
// centre.
//
// A right click (or the menu key) first selects the row under it when that row is a subject
// that is not selected yet, then emits `contextMenuRequested`; `contextMenuItem` tells which
// row the menu was asked for (evidence and brief-activity rows included).
class ReviewTimelineView : public QListView {
    Q_OBJECT
public:
    explicit ReviewTimelineView(ReviewWorkspace& workspace, QWidget* parent = nullptr);

    ReviewTimelineListModel* listModel() const { return m_rows; }
    // The row the last context menu was requested for.
    const std::optional<ReviewTimelineItem>& contextMenuItem() const { return m_contextMenuItem; }
    // The list index showing `id`; invalid when hidden by the search or gone.
    QModelIndex indexOf(const QUuid& id) const;

    // Rebuilds the rows from the model and the search text (normally done on every change).
    void rebuild();

signals:
    void contextMenuRequested(QPoint globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void doItemsLayout() override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    QSet<QUuid> selectedIDs() const;
    void showModelSelection();
    void scrollToRequest();

    ReviewWorkspace& m_workspace;
    ReviewTimelineListModel* m_rows;
    ReviewTimelineRows m_rowTexts;
    std::optional<ReviewTimelineItem> m_contextMenuItem;
    std::optional<LocalDay> m_shownDay;
    bool m_syncing = false;
    // The first row that came, went or changed its height since the rows were last laid out:
    // every row above it is where it was, as it was painted.
    std::optional<int> m_firstMovedRow;
};

} // namespace marrowby
