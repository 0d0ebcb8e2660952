#pragma once

#include "domain/Instant.h"
#include "review/view/ReviewSheetChrome.h"

#include <QCoroTask>
#include <QPointer>
#include <QUuid>
#include <optional>

class QLabel;
class QTimeEdit;

namespace marrowby {

class ReviewWorkspace;

// "Split Block": the block, the time to split at (within the block), the two halves it would
// give and why the block cannot be split there. "Save" splits with the sheet still open and
// closes it once the model made the split; a refusal stays in the sheet, under the halves.
class ReviewSplitSheet : public ReviewSheetChrome {
    Q_OBJECT
public:
    ReviewSplitSheet(ReviewWorkspace& workspace, QUuid subjectID, QWidget* parent = nullptr);

    QTimeEdit* splitPicker() const { return m_picker; }
    QLabel* blockValue() const { return m_block; }
    QLabel* firstValue() const { return m_first; }
    QLabel* secondValue() const { return m_second; }
    QLabel* message() const { return m_message; }
    QLabel* missingText() const { return m_missing; }

private:
    void refresh();
    void pick(QTime time);
    static QCoro::Task<void> saveAndClose(QPointer<ReviewSplitSheet> self,
                                          ReviewWorkspace* workspace, Instant instant);

    ReviewWorkspace& m_workspace;
    QUuid m_subjectID;
    std::optional<Instant> m_picked;
    // The model's refusal of the last save, shown until the user changes the time.
    std::optional<QString> m_refusal;
    bool m_saving = false;
    QLabel* m_block;
    QTimeEdit* m_picker;
    QLabel* m_first;
    QLabel* m_second;
    QLabel* m_message;
    QLabel* m_missing;
};

} // namespace marrowby
