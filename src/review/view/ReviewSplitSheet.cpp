/*
 * Lets the user split one subject block at a chosen clock time. Each refresh builds a fresh
 * ReviewSplitForm from the model, the subject ID, the picked instant (empty until the user picks)
 * and the calendar's time zone. The form supplies the texts, the width, the picker's range and
 * whether saving is allowed, while the sheet keeps only the picked instant, the last refusal and a
 * saving flag. Model signals and picker changes both lead to refresh. Save starts a detached
 * coroutine that submits the split and then either clears the workspace's sheet or shows the
 * refusal.
 */
#include "review/view/ReviewSplitSheet.h"

#include "app/DetachedTask.h"
#include "design/FieldEdits.h"
#include "design/Labels.h"
#include "design/Palette.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewSplitForm.h"
#include "review/model/ReviewTextFormatting.h"
#include "review/model/ReviewWorkspace.h"

#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace marrowby {

ReviewSplitSheet::ReviewSplitSheet(ReviewWorkspace& workspace, QUuid subjectID, QWidget* parent)
    : ReviewSheetChrome(ReviewSplitForm::title(), QStringLiteral("Save"), 460, parent),
      m_workspace(workspace), m_subjectID(subjectID), m_block(new QLabel(this)),
      m_picker(new FieldTimeEdit(this)), m_first(new QLabel(this)), m_second(new QLabel(this)),
      m_message(styledLabel(QString(), TextStyle::caption, Palette::secondaryText, this)),
      m_missing(styledLabel(ReviewSplitForm::missingText(), TextStyle::body, Palette::secondaryText,
                            this)) {
    const ReviewModel& model = *workspace.model();
    m_picker->setDisplayFormat(
        reviewTimeFormat(QLocale(), model.calendarContext().timeZone()).pattern());
    m_picker->setAccessibleName(QStringLiteral("Split at"));
    // Plain text, so names taken from the model are never read as markup.
    for (QLabel* label : {m_block, m_first, m_second}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_message->setWordWrap(true);
    form()->addRow(QStringLiteral("Block"), m_block);
    form()->addRow(QStringLiteral("Split at"), m_picker);
    form()->addRow(QStringLiteral("First"), m_first);
    form()->addRow(QStringLiteral("Second"), m_second);
    lines()->addWidget(m_message);
    lines()->addWidget(m_missing);

    connect(m_picker, &QTimeEdit::timeChanged, this, &ReviewSplitSheet::pick);
    // Cancel only clears the workspace's sheet; the presenter then hides and deletes this dialog.
    connect(this, &ReviewSheetChrome::cancelled, this,
            [this] { m_workspace.setSheet(std::nullopt); });
    connect(this, &ReviewSheetChrome::saved, this, [this] {
        // The form is rebuilt at click time so the check sees the model as it is now; m_saving
        // keeps a second click from starting another save while one runs.
        const ReviewSplitForm split(*m_workspace.model(), m_subjectID, m_picked, QLocale(),
                                    m_workspace.model()->calendarContext().timeZone());
        if (!m_saving && split.canSave())
            startDetached(saveAndClose(this, &m_workspace, split.splitInstant()), "Splitting");
    });
    ReviewModel* observed = workspace.model();
    // Each of these model signals leads to a full refresh, which rereads the block through a new
    // form.
    for (auto changed : {&ReviewModel::selectedSubjectIDsChanged, &ReviewModel::subjectsChanged,
                         &ReviewModel::clientsChanged, &ReviewModel::projectsChanged,
                         &ReviewModel::canEditChanged})
        connect(observed, changed, this, &ReviewSplitSheet::refresh);
    refresh();
}

void ReviewSplitSheet::pick(QTime time) {
    const ReviewModel& model = *m_workspace.model();
    const ReviewSplitForm split(model, m_subjectID, m_picked, QLocale(),
                                model.calendarContext().timeZone());
    // Without the block there is no interval to place the picked time in.
    if (!split.subject())
        return;
    // The picked clock time on the day the block starts, kept inside the block.
    const QTimeZone zone = model.calendarContext().timeZone();
    const QDateTime start = split.interval().start.toDateTime().toTimeZone(zone);
    Instant picked =
        Instant::fromDateTime(QDateTime(start.date(), QTime(time.hour(), time.minute()), zone));
    if (picked < split.interval().start)
        picked = Instant::fromDateTime(
            QDateTime(start.date().addDays(1), QTime(time.hour(), time.minute()), zone));
    // A time past the end is held at the end: picking 02:00 for that block gives 02:00 the next
    // day, which is clamped to 01:15.
    m_picked = std::clamp(picked, split.interval().start, split.interval().end);
    // A newly picked time drops the refusal of the last save.
    m_refusal.reset();
    refresh();
}

void ReviewSplitSheet::refresh() {
    const ReviewModel& model = *m_workspace.model();
    const QTimeZone zone = model.calendarContext().timeZone();
    const ReviewSplitForm split(model, m_subjectID, m_picked, QLocale(), zone);
    const bool found = split.subject().has_value();
    setSheetWidth(split.width());
    for (QWidget* row : {static_cast<QWidget*>(m_block), static_cast<QWidget*>(m_picker),
                         static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_second)})
        form()->setRowVisible(row, found);
    m_missing->setVisible(!found);
    // Save needs the block, a time the form accepts, no standing refusal, no save in progress and
    // a model that allows editing.
    setCanSave(found && split.canSave() && !m_refusal && !m_saving && model.canEdit());
    if (!found) {
        m_message->hide();
        return;
    }
    m_block->setText(split.blockSummary());
    {
        // Setting the range and time would emit timeChanged; blocked, they do not reach pick and
        // overwrite the picked instant with the displayed one.
        const QSignalBlocker blocker(m_picker);
        const QDateTime start = split.interval().start.toDateTime().toTimeZone(zone);
        const QDateTime end = split.interval().end.toDateTime().toTimeZone(zone);
        // The picker shows clock times; a block past midnight allows the whole day.
        if (start.date() == end.date())
            m_picker->setTimeRange(QTime(start.time().hour(), start.time().minute()), end.time());
        else
            m_picker->setTimeRange(QTime(0, 0), QTime(23, 59, 59, 999));
        m_picker->setTime(split.splitInstant().toDateTime().toTimeZone(zone).time());
    }
    m_first->setText(split.firstHalfSummary());
    m_second->setText(split.secondHalfSummary());
    // A refusal from the last save takes precedence over the form's own.
    const std::optional<QString> refusal = m_refusal ? m_refusal : split.refusal();
    m_message->setText(refusal.value_or(QString()));
    // The sheet resizes only when the message appears or disappears, not each time its text
    // changes.
    if (m_message->isHidden() == refusal.has_value()) {
        m_message->setVisible(refusal.has_value());
        adjustSize(); // the sheet's height follows its rows
    }
}

// The coroutine is static with a QPointer because it can outlive the sheet; after the await, self
// is checked before any member is touched.
QCoro::Task<void> ReviewSplitSheet::saveAndClose(QPointer<ReviewSplitSheet> self,
                                                 ReviewWorkspace* workspace, Instant instant) {
    // The sheet shown before the save is compared afterwards, so a sheet opened during the save is
    // not cleared.
    const std::optional<ReviewSheet> shown = workspace->sheet();
    // The flag and this refresh disable Save for the length of the await.
    self->m_saving = true;
    self->refresh();
    const ReviewSheetSave saved = co_await submitSplit(workspace, instant);
    if (!self)
        co_return;
    self->m_saving = false;
    self->m_refusal = saved.refusal;
    if (saved.isStored && workspace->sheet() == shown)
        workspace->setSheet(std::nullopt);
    else
        self->refresh();
}

} // namespace marrowby
