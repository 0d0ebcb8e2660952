/*
 * Serves the records model's listed days as a flat table, one row per day in the model's order,
 * with the column set that recordsColumns gives for whether the amount column shows. Only the
 * column set is kept here; every cell is worked out on demand in data from the day and its column
 * spec, so the rows follow the model's days as they are read. After the model's days or amount
 * knowledge change, refresh must run so views reset and pick up the new column set.
 */
#include "records/view/RecordsTableModel.h"

#include "billing/HoursMinutesText.h"
#include "design/Palette.h"
#include "design/SymbolCatalog.h"
#include "records/model/RecordsModel.h"
#include "records/model/RecordsTexts.h"

#include <QFont>
#include <QFontDatabase>

namespace marrowby {

// The column set is chosen once here and changes only in refresh.
RecordsTableModel::RecordsTableModel(RecordsModel& model, QObject* parent)
    : QAbstractTableModel(parent), m_model(model),
      m_columns(recordsColumns(model.showsAmountColumn())) {}

int RecordsTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children, which keeps the model flat.
    return parent.isValid() ? 0 : int(m_model.days().size());
}

int RecordsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Linear scan in model order, first match wins: with days A, B, C, the key of B gives 1.
int RecordsTableModel::rowOf(const QString& dayID) const {
    const QList<RecordsDay>& days = m_model.days();
    for (int row = 0; row < days.size(); ++row) {
        if (days[row].id() == dayID)
            return row;
    }
    return -1;
}

void RecordsTableModel::refresh() {
    // Wrapping the column change in a reset makes attached views drop their cached sections and
    // re-ask for row and column counts.
    beginResetModel();
    m_columns = recordsColumns(m_model.showsAmountColumn());
    endResetModel();
}

QVariant RecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    const RecordsColumnSpec& spec = m_columns[section];
    if (role == Qt::DisplayRole)
        return spec.title;
    if (role == Qt::TextAlignmentRole) {
        // Duration and amount headers align right, like their cells.
        const bool numeric =
            spec.column == RecordsColumn::duration || spec.column == RecordsColumn::amount;
        return QVariant::fromValue(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant RecordsTableModel::data(const QModelIndex& index, int role) const {
    // Rows and columns are checked against the current sizes, since the model's days can change
    // before refresh runs.
    if (!index.isValid() || index.row() >= m_model.days().size() ||
        index.column() >= m_columns.size())
        return {};
    const RecordsDay& day = m_model.days()[index.row()];
    const RecordsColumn column = m_columns[index.column()].column;
    // The day key is answered for every column, before the column switch.
    if (role == DayIDRole)
        return day.id();

    switch (column) {
    case RecordsColumn::date:
        if (role == Qt::DisplayRole)
            return recordsDateText(day.day);
        if (role == Qt::ToolTipRole)
            return recordsCompleteDateText(day.day);
        break;
    case RecordsColumn::status: {
        const RecordsStatusPresentation status = recordsStatusPresentation(day.state);
        if (role == Qt::DisplayRole)
            return status.label;
        if (role == Qt::DecorationRole) {
            // Tinted as the state says, but readable on the selection's highlight.
            QIcon icon = SymbolCatalog::icon(
                status.symbol, status.isWarning ? Palette::warning : Palette::secondaryText);
            // The selected state uses the untinted symbol so the icon stays readable on the
            // highlight.
            icon.addPixmap(SymbolCatalog::icon(status.symbol).pixmap(16, 16, QIcon::Selected),
                           QIcon::Selected);
            return icon;
        }
        break;
    }
    case RecordsColumn::clients:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            const QString list = day.clientList();
            // An empty client list shows as empty text but gives no tooltip.
            return list.isEmpty() && role == Qt::ToolTipRole ? QVariant() : QVariant(list);
        }
        break;
    case RecordsColumn::duration:
        if (role == Qt::DisplayRole)
            return hoursMinutesText(day.billedSeconds());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignRight);
        // Duration is never absent: zero billed seconds still shows as a time.
        if (role == AbsentRole)
            return false;
        break;
    case RecordsColumn::amount: {
        // Without an amount the cell shows "—", reports absent and is drawn in the secondary
        // colour.
        const std::optional<QString> text = recordsAmountCellText(day);
        if (role == Qt::DisplayRole)
            return text.value_or(QStringLiteral("—"));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignRight);
        if (role == AbsentRole)
            return !text.has_value();
        if (role == Qt::ForegroundRole && !text)
            return Palette::secondaryText.resolved();
        break;
    }
    case RecordsColumn::lastExport:
        if (role == Qt::DisplayRole)
            return day.lastExportText();
        if (role == AbsentRole)
            return !day.lastExportedAt.has_value();
        // A day never exported is greyed, like an absent amount.
        if (role == Qt::ForegroundRole && !day.lastExportedAt)
            return Palette::secondaryText.resolved();
        break;
    }
    return {};
}

} // namespace marrowby
