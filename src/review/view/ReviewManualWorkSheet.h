#pragma once

#include "review/model/ManualWorkForm.h"
#include "review/view/ReviewSheetChrome.h"

#include <QCoroTask>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTimeEdit;

namespace marrowby {

class ReviewWorkspace;

// "Add Missing Work", "Convert Idle to Work" and "Edit Missing Work": the draft's times on the
// selected day, client, project, billable flag and description, the first failing check under
// the form, and "Save" only while there is none. Saving keeps the sheet open until the model
// took the work, so a refusal never loses what the user entered; the refusal takes the place
// of the check under the form.
class ReviewManualWorkSheet : public ReviewSheetChrome {
    Q_OBJECT
public:
    ReviewManualWorkSheet(ReviewWorkspace& workspace, const ReviewSheet& sheet,
                          QWidget* parent = nullptr);

    const ManualWorkForm& draftForm() const { return m_form; }
    QLabel* dateValue() const { return m_date; }
    QTimeEdit* startPicker() const { return m_start; }
    QTimeEdit* endPicker() const { return m_end; }
    QComboBox* clientPicker() const { return m_client; }
    QComboBox* projectPicker() const { return m_project; }
    QCheckBox* billableToggle() const { return m_billable; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLabel* message() const { return m_message; }

private:
    void refresh();
    // The user changed the draft.
    void edited();
    void save();
    // Saves with the sheet open; closes it once the model took the work.
    static QCoro::Task<void> saveAndClose(QPointer<ReviewManualWorkSheet> self,
                                          ReviewWorkspace* workspace, ReviewSheet shown,
                                          std::optional<QUuid> editedItemID, ManualWorkDraft draft);

    ReviewWorkspace& m_workspace;
    ManualWorkForm m_form;
    // The model's refusal of the last save, shown until the user changes the draft.
    std::optional<QString> m_refusal;
    bool m_saving = false;
    QLabel* m_date;
    QTimeEdit* m_start;
    QTimeEdit* m_end;
    QComboBox* m_client;
    QComboBox* m_project;
    QCheckBox* m_billable;
    QPlainTextEdit* m_description;
    QLabel* m_message;
};

} // namespace marrowby
