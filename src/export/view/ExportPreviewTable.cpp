/*
 * Shows the export preview as a read-only table. ExportPreviewTableModel copies the model's
 * preview columns and rows inside a model reset on each documentChanged signal. ExportPreviewTable
 * reapplies column widths on that reset and on each of its own resizes. Flexible columns stretch.
 * The others are interactive at their ideal width, and left-aligned ones widen to fit their
 * content up to two fifths of the viewport.
 */
#include "export/view/ExportPreviewTable.h"

#include <QHeaderView>
#include <algorithm>

namespace marrowby {

ExportPreviewTableModel::ExportPreviewTableModel(std::shared_ptr<ExportModel> model,
                                                 QObject* parent)
    : QAbstractTableModel(parent), m_model(std::move(model)) {
    // Reloads on every document change; the first reload below fills the table at once.
    connect(m_model.get(), &ExportModel::documentChanged, this, &ExportPreviewTableModel::reload);
    reload();
}

void ExportPreviewTableModel::reload() {
    // Columns and rows are replaced together inside one reset, so views never see rows laid out
    // for old columns.
    beginResetModel();
    m_columns = m_model->previewColumns();
    m_rows = m_model->previewRowData();
    endResetModel();
}

int ExportPreviewTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: child indexes have no rows and, below, no columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ExportPreviewTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ExportPreviewTableModel::data(const QModelIndex& index, int role) const {
    // Out-of-range indexes return an empty variant rather than reading past the copies.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const ExportPreviewColumn& column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the cell text, which shows text cut off by right-side elision.
    case Qt::ToolTipRole:
        return m_rows.at(index.row()).cellText(column.cell);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::AlignVCenter |
            (column.align == TimesheetAlign::right ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant ExportPreviewTableModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const {
    // Only horizontal headers have titles; the vertical header is hidden.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    const ExportPreviewColumn& column = m_columns.at(section);
    if (role == Qt::DisplayRole)
        return column.title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::AlignVCenter |
            (column.align == TimesheetAlign::right ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

ExportPreviewTable::ExportPreviewTable(std::shared_ptr<ExportModel> model, QWidget* parent)
    : QTableView(parent), m_previewModel(new ExportPreviewTableModel(std::move(model), this)) {
    setModel(m_previewModel);
    setAccessibleName(QStringLiteral("Preview"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    // Row height is the font's line height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // Widths are reapplied after each reset because the number and kinds of columns can change
    // with the document.
    connect(m_previewModel, &QAbstractItemModel::modelReset, this,
            &ExportPreviewTable::applyColumnWidths);
    applyColumnWidths();
}

void ExportPreviewTable::applyColumnWidths() {
    QHeaderView* header = horizontalHeader();
    // 60 matches the smallest minimumWidth, that of fixed columns.
    header->setMinimumSectionSize(60);
    const QList<ExportPreviewColumn>& columns = m_previewModel->columns();
    for (int i = 0; i < columns.size(); ++i) {
        const ExportPreviewColumn& column = columns.at(i);
        if (column.isFlexible) {
            header->setSectionResizeMode(i, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(i, QHeaderView::Interactive);
            // Names take the room they need, up to two fifths of the table, before the
            // flexible column: a client's name is not cut while the description has space.
            int width = column.idealWidth();
            if (column.align == TimesheetAlign::left)
                width = std::clamp(sizeHintForColumn(i), width,
                                   std::max(width, viewport()->width() * 2 / 5));
            header->resizeSection(i, width);
        }
    }
}

void ExportPreviewTable::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so viewport() already reports the new width used for the
    // two-fifths limit.
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

} // namespace marrowby
