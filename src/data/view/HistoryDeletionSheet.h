#pragma once

#include "data/model/HistoryDeletionSheetModel.h"
#include "data/model/HistoryDeletionSheets.h"

#include <QDialog>

class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace marrowby {

class SelectedHistoryDeletionModel;
class ToolbarButton;

// A history deletion sheet: the toolbar, the heading, the rows of what will be removed, the
// problem line and the Cancel and delete buttons, bound to its model. The range sheet's first
// row opens the From and Through pickers. Closing the sheet (Cancel, Escape) cancels through
// the model; the sheet closes itself once the model has finished.
class HistoryDeletionSheet : public QDialog {
    Q_OBJECT
public:
    // Takes ownership of `model`.
    explicit HistoryDeletionSheet(HistoryDeletionSheetModel* model, QWidget* parent = nullptr);

    HistoryDeletionSheetModel* model() const { return m_model; }
    QPushButton* cancelButton() const;
    QPushButton* deleteButton() const;
    QLabel* problemLabel() const { return m_problem; }
    // The range sheet's first row and its pickers; null on the all-data sheet.
    QPushButton* rangeButton() const { return m_rangeButton; }
    QFrame* rangePicker() const { return m_picker; }
    QDateEdit* fromPicker() const { return m_from; }
    QDateEdit* throughPicker() const { return m_through; }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRows(QVBoxLayout* rows);
    void buildRangePicker(SelectedHistoryDeletionModel* range);
    void refresh();

    HistoryDeletionSheetModel* m_model;
    QList<QLabel*> m_trailings;
    QLabel* m_problem = nullptr;
    ToolbarButton* m_cancel = nullptr;
    ToolbarButton* m_delete = nullptr;
    QPushButton* m_rangeButton = nullptr;
    QFrame* m_picker = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_through = nullptr;
};

// Where the range pickers (of `picker` size) open for the range row at `row`, both in screen
// coordinates: hanging below the row, above it when `area` has no room below, on the screen.
QPoint rangePickerPosition(const QRect& row, const QSize& picker, const QRect& area);

// Opens the sheet of `request` window-modal over `parent`, deleting through `deleter`; when
// it finishes, only that request is cleared from `sheets`.
HistoryDeletionSheet* presentHistoryDeletionSheet(QWidget* parent, HistoryDeletionSheets& sheets,
                                                  const HistoryDeletionRequest& request,
                                                  HistoryDeletionSheetModel::Deleter deleter);

} // namespace marrowby
