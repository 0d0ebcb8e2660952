/*
 * Creates or edits a manual work item in a sheet whose widgets mirror `m_form`, which holds the
 * draft. Each user edit is written into the form and calls `edited`, which drops the last refusal
 * and refreshes the pickers, the message line and the Save state. Save runs `saveAndClose` as a
 * detached coroutine that submits the draft. If the item was stored and the workspace still shows
 * this sheet, the sheet is closed; otherwise the refusal is shown. Changes to clients, projects,
 * subjects, editing permission or the selected day also refresh the sheet.
 */
#include "review/view/ReviewManualWorkSheet.h"

#include "app/DetachedTask.h"
#include "design/FieldEdits.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewTextFormatting.h"
#include "review/model/ReviewWorkspace.h"
#include "review/view/ReviewAssignmentControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace marrowby {

namespace {

constexpr int kSheetWidth = 460;

// A description of one to three lines: Return is the sheet's (Save), Shift+Return a new line.
class SheetDescriptionEdit : public QPlainTextEdit {
public:
    explicit SheetDescriptionEdit(QWidget* parent) : QPlainTextEdit(parent) {
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (isReturn && !(event->modifiers() & Qt::ShiftModifier)) {
            // Plain Return is ignored here, so it propagates to the parent, where it serves as the
            // sheet's Save.
            event->ignore();
            return;
        }
        if (isReturn) {
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    void fit() {
        // For example, five lines get the height of three plus margins and a scroll bar as needed.
        // One or two lines get their own height and no bar.
        const int lines = document()->lineCount();
        setVerticalScrollBarPolicy(lines > 3 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        const QMargins margins = contentsMargins();
        setFixedHeight(std::clamp(lines, 1, 3) * fontMetrics().lineSpacing() +
                       2 * int(document()->documentMargin()) + 2 * frameWidth() + margins.top() +
                       margins.bottom());
    }
};

} // namespace

ReviewManualWorkSheet::ReviewManualWorkSheet(ReviewWorkspace& workspace, const ReviewSheet& sheet,
                                             QWidget* parent)
    : ReviewSheetChrome(QString(), QStringLiteral("Save"), kSheetWidth, parent),
      m_workspace(workspace), m_form(*workspace.model(), sheet), m_date(new QLabel(this)),
      m_start(new FieldTimeEdit(this)), m_end(new FieldTimeEdit(this)),
      m_client(new QComboBox(this)), m_project(new QComboBox(this)),
      m_billable(new QCheckBox(this)), m_description(new SheetDescriptionEdit(this)),
      m_message(styledLabel(QString(), TextStyle::caption, Palette::secondaryText, this)) {
    setSheetTitle(m_form.title());
    const ReviewModel& model = *workspace.model();
    m_date->setText(m_form.dateText());
    const QString pattern =
        reviewTimeFormat(QLocale(), model.calendarContext().timeZone()).pattern();
    for (QTimeEdit* picker : {m_start, m_end}) {
        picker->setDisplayFormat(pattern);
        // The range covers the whole day, and wrapping lets stepping past the last minute go round
        // to midnight.
        picker->setTimeRange(QTime(0, 0), QTime(23, 59, 59, 999));
        picker->setWrapping(true);
    }
    // Initial values are set before the signal connections, so filling the pickers calls neither
    // the form's setters nor `edited`.
    m_start->setTime(m_form.timeOf(m_form.draft().start));
    m_end->setTime(m_form.timeOf(m_form.draft().end));
    m_billable->setChecked(m_form.draft().billable);
    m_description->setPlainText(m_form.draft().description.value_or(QString()));
    m_message->setWordWrap(true);

    ReviewSheetChrome::form()->addRow(QStringLiteral("Date"), m_date);
    ReviewSheetChrome::form()->addRow(QStringLiteral("Start"), m_start);
    ReviewSheetChrome::form()->addRow(QStringLiteral("End"), m_end);
    ReviewSheetChrome::form()->addRow(QStringLiteral("Client"), m_client);
    ReviewSheetChrome::form()->addRow(QStringLiteral("Project"), m_project);
    ReviewSheetChrome::form()->addRow(QStringLiteral("Billable"), m_billable);
    ReviewSheetChrome::form()->addRow(QStringLiteral("Description"), m_description);
    lines()->addWidget(m_message);
    // The accessible names match the form's row labels.
    for (auto [label, field] : {std::pair{"Start", static_cast<QWidget*>(m_start)},
                                {"End", m_end},
                                {"Client", m_client},
                                {"Project", m_project},
                                {"Billable", m_billable},
                                {"Description", m_description}})
        field->setAccessibleName(QString::fromLatin1(label));

    connect(m_start, &QTimeEdit::timeChanged, this, [this](QTime time) {
        m_form.setStartTime(time);
        edited();
    });
    connect(m_end, &QTimeEdit::timeChanged, this, [this](QTime time) {
        m_form.setEndTime(time);
        edited();
    });
    // `activated` fires only for the user's own picks, so the repopulation in `refresh` does not
    // write back into the form.
    connect(m_client, &QComboBox::activated, this, [this] {
        m_form.setClient(pickedID(m_client, m_client->currentIndex()));
        edited();
    });
    connect(m_project, &QComboBox::activated, this, [this] {
        m_form.setProject(pickedID(m_project, m_project->currentIndex()));
        edited();
    });
    connect(m_billable, &QCheckBox::toggled, this, [this](bool on) {
        m_form.setBillable(on);
        // Billable and description edits refresh only while a refusal is shown, so that `edited`
        // can clear it. Time and picker edits always refresh.
        if (m_refusal)
            edited();
    });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        m_form.setDescription(m_description->toPlainText());
        if (m_refusal)
            edited();
    });
    connect(this, &ReviewSheetChrome::saved, this, &ReviewManualWorkSheet::save);
    connect(this, &ReviewSheetChrome::cancelled, this,
            [this] { m_workspace.setSheet(std::nullopt); });
    ReviewModel* observed = workspace.model();
    for (auto changed : {&ReviewModel::clientsChanged, &ReviewModel::projectsChanged,
                         &ReviewModel::subjectsChanged, &ReviewModel::canEditChanged,
                         &ReviewModel::selectedDayChanged})
        connect(observed, changed, this, &ReviewManualWorkSheet::refresh);
    refresh();
    adjustSize();
}

void ReviewManualWorkSheet::refresh() {
    const QList<PickerEntry> clients = m_form.clientEntries();
    fillPicker(m_client, clients, pickerIndex(clients, m_form.draft().clientID));
    const QList<PickerEntry> projects = m_form.projectEntries();
    fillPicker(m_project, projects, pickerIndex(projects, m_form.draft().projectID));
    m_project->setEnabled(m_form.isProjectPickerEnabled());
    const std::optional<QString> check = m_form.validationMessage();
    // A validation message takes precedence over a refusal. With neither present, the line is
    // emptied and hidden.
    const std::optional<QString> message = check ? check : m_refusal;
    m_message->setText(message.value_or(QString()));
    // Visibility and size change only when presence flips: `isHidden` equal to `has_value` means
    // the label's state disagrees with the message.
    if (m_message->isHidden() == message.has_value()) {
        m_message->setVisible(message.has_value());
        adjustSize(); // the sheet's height follows its rows
    }
    // Save stays disabled while any message is shown, while a save is in flight, or while the
    // model cannot edit.
    setCanSave(!message && !m_saving && m_workspace.model()->canEdit());
}

void ReviewManualWorkSheet::edited() {
    m_refusal.reset(); // what was refused is no longer what the sheet holds
    refresh();
}

void ReviewManualWorkSheet::save() {
    // Guards against a second submission during a pending save and against drafts that the form
    // itself rejects.
    if (m_saving || !m_form.canSave())
        return;
    // The `QPointer` lets the coroutine tell whether the sheet was deleted while it waited. The
    // sheet, the item ID and the draft are passed by value.
    startDetached(saveAndClose(QPointer<ReviewManualWorkSheet>(this), &m_workspace, m_form.sheet(),
                               m_form.editedItemID(), m_form.draft()),
                  "Saving manual work");
}

QCoro::Task<void> ReviewManualWorkSheet::saveAndClose(QPointer<ReviewManualWorkSheet> self,
                                                      ReviewWorkspace* workspace, ReviewSheet shown,
                                                      std::optional<QUuid> editedItemID,
                                                      ManualWorkDraft draft) {
    // Setting `m_saving` and refreshing disables Save for as long as the submission is awaited.
    self->m_saving = true;
    self->refresh();
    const ReviewSheetSave saved =
        co_await submitManualWork(workspace, editedItemID, std::move(draft));
    // The sheet was deleted during the await, so none of its members can be touched.
    if (!self)
        co_return;
    self->m_saving = false;
    // The refusal stays shown until the next edit clears it. The sheet closes only if the item was
    // stored and the workspace still shows the sheet this save started from; otherwise it
    // refreshes to show the outcome.
    self->m_refusal = saved.refusal;
    // Closing deletes this sheet, so nothing of it is touched afterwards.
    if (saved.isStored && workspace->sheet() == shown)
        workspace->setSheet(std::nullopt);
    else
        self->refresh();
}

} // namespace marrowby
