#pragma once

#include "records/model/RecordsColumns.h"

#include <QAbstractTableModel>

namespace marrowby {

class RecordsModel;

// The records table's rows: the model's listed days in its order, with the column set that
// shows "Amount" only while some listed day has a known amount. It never reorders rows itself.
class RecordsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The day key text of a row.
    static constexpr int DayIDRole = Qt::UserRole + 1;
    // Whether a numeric cell shows an absent value ("—").
    static constexpr int AbsentRole = Qt::UserRole + 2;

    explicit RecordsTableModel(RecordsModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<RecordsColumnSpec>& columns() const { return m_columns; }
    // The row of a day key; -1 when not listed.
    int rowOf(const QString& dayID) const;
    // Re-reads the listed days and the column set.
    void refresh();

private:
    RecordsModel& m_model;
    QList<RecordsColumnSpec> m_columns;
};

} // namespace marrowby
