/*
 * Backs the sheets for adding missing work, editing manual work and converting idle time to work.
 * A ManualWorkForm starts its draft from the sheet's draft, or else from the manual item being
 * edited. Its setters change that draft, placing picked clock times on the model's selected day in
 * the calendar's zone. The offered client and project lists and the validation message read the
 * model's clients, projects and occupied time. submitManualWork saves a draft through the
 * workspace's model across an await and reports the model's edit notice.
 */
#include "review/model/ManualWorkForm.h"

#include "domain/EditRefusal.h"
#include "domain/SkeletonDateText.h"
#include "review/engine/ReviewedCoverage.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"

#include <QDateTime>
#include <QPointer>

namespace marrowby {

ManualWorkDraft manualWorkDraft(const ReviewedWorkItem& item) {
    return ManualWorkDraft{item.start(),
                           item.end(),
                           item.assignment().clientID,
                           item.assignment().projectID,
                           item.assignment().isBillable,
                           item.description()};
}

// A draft the sheet already holds takes precedence over the edited item's saved values.
ManualWorkForm::ManualWorkForm(const ReviewModel& model, const ReviewSheet& sheet)
    : m_model(model), m_sheet(sheet) {
    if (const ManualWorkDraft* draft = sheet.draft())
        m_draft = *draft;
    else if (const ReviewedWorkItem* item = sheet.manualItem())
        m_draft = manualWorkDraft(*item);
}

QString ManualWorkForm::title() const {
    switch (m_sheet.kind()) {
    case ReviewSheet::Kind::convertIdleToWork:
        return QStringLiteral("Convert Idle to Work");
    case ReviewSheet::Kind::editManualWork:
        return QStringLiteral("Edit Missing Work");
    // Covers adding missing work and any other sheet kind.
    default:
        return QStringLiteral("Add Missing Work");
    }
}

// Validation passes this on so that the edited item's own time is left out of the occupied
// intervals and it does not overlap itself.
std::optional<QUuid> ManualWorkForm::editedItemID() const {
    if (const ReviewedWorkItem* item = m_sheet.manualItem())
        return item->id();
    return std::nullopt;
}

QString ManualWorkForm::dateText() const {
    const CalendarContext& calendar = m_model.calendarContext();
    return skeletonDateText(m_model.selectedDay().start, u"EEEdMMM", calendar.locale(),
                            calendar.timeZone());
}

// Reads the instant in the same zone onSelectedDay uses, so a shown time set back lands on that
// reading; in a repeated hour, it lands on the first of the two.
QTime ManualWorkForm::timeOf(Instant instant) const {
    return instant.toDateTime().toTimeZone(m_model.calendarContext().timeZone()).time();
}

namespace {

// The earliest instant whose wall-clock reading in `zone` is `date` at `time`: the first of the
// two when a daylight-saving change repeats that time; none when the change skips it.
std::optional<QDateTime> firstInstantAt(QDate date, QTime time, const QTimeZone& zone) {
    // The reading is taken as if it were UTC; subtracting a candidate offset gives the instant
    // that shows this reading under that offset. For example, 10:00 in a zone at +3600 gives 09:00
    // UTC.
    const QDateTime asUtc(date, time, QTimeZone::utc());
    // Every offset the zone uses around that day; a reading can only come from one of them.
    QList<int> offsets{zone.offsetFromUtc(asUtc.addDays(-1)), zone.offsetFromUtc(asUtc),
                       zone.offsetFromUtc(asUtc.addDays(1))};
    // Offsets from changes within two days either side are tried as well.
    for (const QTimeZone::OffsetData& transition :
         zone.transitions(asUtc.addDays(-2), asUtc.addDays(2)))
        offsets << transition.offsetFromUtc;
    std::optional<QDateTime> first;
    for (const int offset : std::as_const(offsets)) {
        const QDateTime candidate = asUtc.addSecs(-offset);
        const QDateTime local = candidate.toTimeZone(zone);
        // When a repeated 02:30 matches at both +7200 and +3600, the candidates are 00:30 and
        // 01:30 UTC, and the earlier wins. A skipped reading matches no offset.
        if (local.date() == date && local.time() == time && (!first || candidate < *first))
            first = candidate;
    }
    return first;
}

} // namespace

std::optional<Instant> ManualWorkForm::onSelectedDay(QTime time) const {
    const CalendarContext& calendar = m_model.calendarContext();
    const QDate date = calendar.date(m_model.selectedDay().start);
    const QTimeZone zone = calendar.timeZone();
    // A time skipped by a daylight-saving change takes the next minute the day has.
    QTime wanted(time.hour(), time.minute());
    // Moves forward a minute at a time until a reading exists: a 02:30 skipped by a change from
    // 02:00 to 03:00 becomes 03:00. The search stops at midnight, so it never reaches the next
    // day, and it gives none if the rest of the day has no readable minute.
    for (int minute = 0; minute < 24 * 60 && wanted.isValid(); ++minute) {
        if (const std::optional<QDateTime> instant = firstInstantAt(date, wanted, zone))
            return Instant::fromDateTime(*instant);
        wanted = wanted.addSecs(60);
        if (wanted == QTime(0, 0))
            break;
    }
    return std::nullopt;
}

void ManualWorkForm::setStartTime(QTime time) {
    // A time that cannot be placed leaves the bound unchanged.
    if (const std::optional<Instant> start = onSelectedDay(time))
        m_draft.start = *start;
}

void ManualWorkForm::setEndTime(QTime time) {
    if (const std::optional<Instant> end = onSelectedDay(time))
        m_draft.end = *end;
}

void ManualWorkForm::setClient(const std::optional<QUuid>& clientID) {
    m_draft.clientID = clientID;
    // The chosen project is dropped when the list offered for the new client does not contain it;
    // with no client the list is empty, so any project is dropped.
    if (!m_draft.projectID)
        return;
    const QList<Project> offered = offeredProjects();
    if (std::none_of(offered.cbegin(), offered.cend(),
                     [this](const Project& p) { return p.id == *m_draft.projectID; }))
        m_draft.projectID.reset();
}

void ManualWorkForm::setProject(const std::optional<QUuid>& projectID) {
    m_draft.projectID = projectID;
}

void ManualWorkForm::setDescription(const QString& text) {
    // Empty text is stored as no description.
    m_draft.description = text.isEmpty() ? std::nullopt : std::optional(text);
}

QList<Client> ManualWorkForm::offeredClients() const {
    return AssignmentDirectory(m_model.clients(), m_model.projects())
        .selectableClients(m_draft.clientID);
}

QList<Project> ManualWorkForm::offeredProjects() const {
    if (!m_draft.clientID)
        return {};
    return AssignmentDirectory(m_model.clients(), m_model.projects())
        .selectableProjects(*m_draft.clientID, m_draft.projectID);
}

QList<PickerEntry> ManualWorkForm::clientEntries() const {
    return pickerEntries(QStringLiteral("Select a client"), offeredClients());
}

QList<PickerEntry> ManualWorkForm::projectEntries() const {
    return pickerEntries(QStringLiteral("Select a project"), offeredProjects());
}

bool ManualWorkForm::isProjectPickerEnabled() const {
    // Disabled without a client, or when the client offers no project.
    return m_draft.clientID && !offeredProjects().isEmpty();
}

std::optional<QString> ManualWorkForm::validationMessage() const {
    const CalendarContext& calendar = m_model.calendarContext();
    const LocalDay startDay = calendar.day(m_draft.start);
    // The checks run in order and the first failure gives the message. For the interval, the end
    // must come after the start, its last millisecond must fall on the start's day, so an end at
    // the next midnight passes, and the start must lie on the selected day.
    if (!(m_draft.end > m_draft.start) || calendar.day(m_draft.end - 0.001) != startDay ||
        calendar.day(m_model.selectedDay().start) != startDay)
        return ReviewedEditProblem::of(ReviewedEditProblem::Kind::manualIntervalInvalid)
            .errorDescription();
    if (!m_draft.clientID || !m_draft.projectID)
        return QStringLiteral("Choose the client and project this work belongs to.");
    if (const std::optional<AssignmentTargetProblem> problem =
            AssignmentDirectory(m_model.clients(), m_model.projects())
                .problem(*m_draft.clientID, *m_draft.projectID))
        return ReviewedEditProblem::targetCannotReceiveNewWork(*problem).errorDescription();
    // Checked against the model's occupied time, with the edited item's own time left out.
    if (overlapsAnyInterval(DateInterval{m_draft.start, m_draft.end},
                            m_model.occupiedIntervals(editedItemID())))
        return ReviewedEditProblem::of(ReviewedEditProblem::Kind::manualWorkOverlapsIncludedWork)
            .errorDescription();
    return std::nullopt;
}

QCoro::Task<ReviewSheetSave> submitManualWork(ReviewWorkspace* workspace,
                                              std::optional<QUuid> editedItemID,
                                              ManualWorkDraft draft) {
    // The guarded pointer becomes null if the model is destroyed while the save is awaited.
    QPointer<ReviewModel> model(workspace->model());
    if (!model->canEdit() || !draft.clientID || !draft.projectID)
        co_return ReviewSheetSave{};
    // An edited item's identifier chooses an update; without one the work is added as new.
    QCoro::Task<void> save =
        editedItemID
            ? model->updateManualWork(*editedItemID, draft.start, draft.end, *draft.clientID,
                                      *draft.projectID, draft.billable, draft.description)
            : model->addManualWork(draft.start, draft.end, *draft.clientID, *draft.projectID,
                                   draft.billable, draft.description);
    co_await std::move(save);
    if (!model)
        co_return ReviewSheetSave{};
    // The save counts as successful only when the model reports no edit notice; the notice itself
    // is passed on.
    co_return ReviewSheetSave{!model->editNotice(), model->editNotice()};
}

} // namespace marrowby
