/*
 * Builds what the split sheet shows for one selected subject, and carries out the split. The
 * constructor looks the subject up once among the model's selected subjects, so a subject that has
 * left the selection leaves the form without a subject and with a default interval. The split time
 * is the user's pick when there is one, else a default taken from the interval, and the refusal,
 * both half summaries and canSave all read that same time. submitSplit does not use the form: it
 * goes back through the workspace's model.
 */
#include "review/model/ReviewSplitForm.h"

#include "domain/DurationText.h"
#include "review/engine/ReviewedSplit.h"
#include "review/model/ReviewAssignmentChoices.h"
#include "review/model/ReviewInspectorSections.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewTextFormatting.h"
#include "review/model/ReviewWorkspace.h"

#include <QPointer>
#include <cmath>

namespace marrowby {

// Flooring works on whole minutes of Unix time. Example: 10:00:00–10:30:40 has midpoint 10:15:20,
// which floors to 10:15:00; that is strictly inside, so it is used. For 10:00:10–10:00:50 the
// midpoint 10:00:30 floors to 10:00:00, which is not after the start, so the exact midpoint is
// returned instead.
Instant defaultSplitInstant(const DateInterval& interval) {
    const Instant middle = interval.start + 0.5 * interval.duration();
    const Instant floored =
        Instant::fromUnixSeconds(std::floor(middle.unixSeconds() / 60.0) * 60.0);
    return floored > interval.start && floored < interval.end ? floored : middle;
}

std::optional<ReviewedEditProblem> splitProblem(const DateInterval& interval, Instant instant,
                                                const CalendarContext& calendar) {
    return ReviewedSplit::pointProblem(interval, instant, calendar);
}

ReviewSplitForm::ReviewSplitForm(const ReviewModel& model, QUuid subjectID,
                                 std::optional<Instant> picked, QLocale locale, QTimeZone timeZone)
    : m_model(model), m_picked(picked), m_locale(std::move(locale)),
      m_timeZone(std::move(timeZone)) {
    // Only the first subject with a matching id is kept; with no match m_subject stays empty.
    for (const ReviewSubject& subject : model.selectedSubjects()) {
        if (subject.id() == subjectID) {
            m_subject = subject;
            break;
        }
    }
}

DateInterval ReviewSplitForm::interval() const {
    return m_subject ? DateInterval{m_subject->start(), m_subject->end()} : DateInterval{};
}

Instant ReviewSplitForm::splitInstant() const {
    return m_picked.value_or(defaultSplitInstant(interval()));
}

std::optional<QString> ReviewSplitForm::refusal() const {
    if (!m_subject)
        return std::nullopt;
    // With no subject there is no refusal, but canSave is still false because it also checks the
    // subject.
    return m_model.splitRefusal(*m_subject, splitInstant());
}

QString ReviewSplitForm::blockSummary() const {
    const DateInterval span = interval();
    const QString target = assignmentTargetText(
        m_model,
        m_subject ? ReviewAssignmentChoices::effectiveAssignment(*m_subject) : std::nullopt);
    return reviewTimeRange(span.start, span.end, m_locale, m_timeZone) +
           QStringLiteral(" \u00b7 ") + target;
}

QString ReviewSplitForm::halfSummary(Instant start, Instant end) const {
    return reviewTimeRange(start, end, m_locale, m_timeZone) + QStringLiteral(" \u00b7 ") +
           formattedDuration(end - start, m_locale);
}

QString ReviewSplitForm::firstHalfSummary() const {
    return halfSummary(interval().start, splitInstant());
}

QString ReviewSplitForm::secondHalfSummary() const {
    return halfSummary(splitInstant(), interval().end);
}

QCoro::Task<ReviewSheetSave> submitSplit(ReviewWorkspace* workspace, Instant instant) {
    // QPointer because the model may be destroyed while the split is awaited; it is checked again
    // after the co_await.
    QPointer<ReviewModel> model(workspace->model());
    // A model that cannot edit, or a selection that is not exactly one subject, gives a default
    // save without starting a split.
    if (!model->canEdit() || model->selectedSubjects().size() != 1)
        co_return ReviewSheetSave{};
    co_await model->split(instant);
    if (!model)
        co_return ReviewSheetSave{};
    // The save is marked as done only when the split left no edit notice, and that notice is
    // passed along for the sheet to show.
    co_return ReviewSheetSave{!model->editNotice(), model->editNotice()};
}

} // namespace marrowby
