/*
 * Mirrors the rules model's row values into a flat Qt list model for the rules list, and turns the
 * view's two edits, checkbox clicks and drag moves, into requests instead of local changes. Each
 * of the model's change signals runs refresh, which compares the new rows with the cached ones and
 * resets the list only when they differ. A checkbox click leaves as the toggleRequested signal. A
 * drop is decoded into row numbers and handed to moveRules as a detached task. Dragging and
 * dropping both need an empty trimmed search text, so every move is computed on unfiltered rows.
 */
#include "rules/view/RuleListModel.h"

#include "app/DetachedTask.h"
#include "rules/model/RulesModel.h"
#include "rules/model/RulesPresentation.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QSet>

namespace marrowby {

namespace {

// The payload is a stream of int row numbers. mimeTypes, mimeData and canDropMimeData all use this
// one type, so only drags from this model are accepted.
const QString kRowsMime = QStringLiteral("application/x-marrowby-rule-rows");

} // namespace

RuleListModel::RuleListModel(RulesModel& model, QObject* parent)
    : QAbstractListModel(parent), m_model(model) {
    for (auto signal :
         {&RulesModel::rulesChanged, &RulesModel::draftChanged, &RulesModel::searchTextChanged,
          &RulesModel::namesChanged, &RulesModel::clientsChanged, &RulesModel::projectsChanged})
        connect(&m_model, signal, this, &RuleListModel::refresh);
    // Filled directly without a reset, because no view can hold this model while it is being
    // constructed.
    m_rows = m_model.rows();
}

void RuleListModel::refresh() {
    const QList<RuleRowValue> rows = m_model.rows();
    // Equal rows skip the reset, so a signal that changes nothing keeps the view's selection and
    // current index.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int RuleListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children, and any valid parent reports zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RuleListModel::rowOf(const QUuid& id) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return int(i);
    }
    // No cached row carries this identifier.
    return -1;
}

QVariant RuleListModel::data(const QModelIndex& index, int role) const {
    // The upper bound also rejects an index left over from before a smaller list arrived.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RuleRowValue& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The tooltip gives the whole summary, which the delegate may cut short when painting.
        return row.summary;
    case Qt::AccessibleTextRole:
        return rules_presentation::rowAccessibleName(row);
    case Qt::AccessibleDescriptionRole:
        return rules_presentation::rowAccessibleDescription(row);
    case Qt::CheckStateRole:
        return row.isEnabled ? Qt::Checked : Qt::Unchecked;
    case rowRole:
        return QVariant::fromValue(index.row());
    default:
        return {};
    }
}

bool RuleListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    // The checkbox shows the model's flag only; the new one arrives with the next rows.
    emit toggleRequested(m_rows[index.row()], value.toInt() == Qt::Checked);
    // Always false, so the view keeps showing the cached flag until refresh brings rows with the
    // new one.
    return false;
}

Qt::ItemFlags RuleListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return m_model.searchText().trimmed().isEmpty() ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    // Offsets among filtered rows would not say where a rule goes, so a search turns dragging
    // off.
    if (m_model.searchText().trimmed().isEmpty())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList RuleListModel::mimeTypes() const {
    return {kRowsMime};
}

QMimeData* RuleListModel::mimeData(const QModelIndexList& indexes) const {
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    for (const QModelIndex& index : indexes)
        stream << index.row();
    auto* data = new QMimeData;
    data->setData(kRowsMime, encoded);
    return data;
}

bool RuleListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                    const QModelIndex&) const {
    return action == Qt::MoveAction && data->hasFormat(kRowsMime) &&
           m_model.searchText().trimmed().isEmpty();
}

bool RuleListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent) {
    // Checks again, since a drop can arrive without the view asking canDropMimeData first.
    if (!canDropMimeData(data, action, row, 0, parent))
        return false;
    // A set, so a row listed twice is moved once and the order of selection does not matter.
    QSet<int> sources;
    QDataStream stream(data->data(kRowsMime));
    while (!stream.atEnd()) {
        int source = 0;
        stream >> source;
        sources.insert(source);
    }
    // Dropped onto a row: before it. Dropped below the last row: at the end.
    const int destination = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount());
    startDetached(m_model.moveRules(sources, destination), "Moving rules");
    return false;
}

} // namespace marrowby
