#pragma once

#include "rules/model/RuleRowValue.h"

#include <QAbstractListModel>
#include <QList>

namespace marrowby {

class RulesModel;

// The rules list's rows for a QListView: the model's rows as they are, one per rule and the
// draft's first. The only change the view may make is a move, which goes to the rules model.
class RuleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { rowRole = Qt::UserRole + 1 };

    explicit RuleListModel(RulesModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Hands the move to the rules model and reports that nothing was dropped here: the list
    // changes only when the store has the new order.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    const RuleRowValue& rowAt(int row) const { return m_rows.at(row); }
    // The row of a rule identifier, or −1.
    int rowOf(const QUuid& id) const;

signals:
    // The row's checkbox was clicked.
    void toggleRequested(const marrowby::RuleRowValue& row, bool isEnabled);

private:
    void refresh();

    RulesModel& m_model;
    QList<RuleRowValue> m_rows;
};

} // namespace marrowby
