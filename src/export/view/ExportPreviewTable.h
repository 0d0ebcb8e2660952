#pragma once

#include "export/model/ExportModel.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <memory>

namespace marrowby {

// The preview rows of an export model as a table: the columns of the model's preview column
// set (or of its plan, when there is none), one row per timesheet row, cell texts as the
// timesheet prints them.
class ExportPreviewTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ExportPreviewTableModel(std::shared_ptr<ExportModel> model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const QList<ExportPreviewColumn>& columns() const { return m_columns; }

private:
    void reload();

    std::shared_ptr<ExportModel> m_model;
    QList<ExportPreviewColumn> m_columns;
    QList<TimesheetRowData> m_rows;
};

// The preview table of the export sheet: no selection, one line per row, digits of equal
// width, the flexible column taking the remaining width.
class ExportPreviewTable final : public QTableView {
    Q_OBJECT
public:
    explicit ExportPreviewTable(std::shared_ptr<ExportModel> model, QWidget* parent = nullptr);

    ExportPreviewTableModel* previewModel() const { return m_previewModel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColumnWidths();

    ExportPreviewTableModel* m_previewModel;
};

} // namespace marrowby
