#pragma once

#include "review/model/ManualWorkDraft.h"
#include "review/model/ReviewAssignmentChoices.h"
#include "review/model/ReviewSheet.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTime>
#include <QUuid>
#include <optional>

namespace marrowby {

class ReviewModel;
class ReviewWorkspace;

// The manual work sheet's draft and what the sheet shows for it: adding missing work,
// converting idle time, or editing manual work entered earlier. The draft is the sheet's only
// state; choices, the first failing check and the enabled state of "Save" are read from the
// model afresh on every question.
class ManualWorkForm {
public:
    // `sheet` must be one of the three manual kinds.
    ManualWorkForm(const ReviewModel& model, const ReviewSheet& sheet);

    const ManualWorkDraft& draft() const { return m_draft; }
    const ReviewSheet& sheet() const { return m_sheet; }
    // "Add Missing Work", "Convert Idle to Work" or "Edit Missing Work".
    QString title() const;
    // The item being edited; none while adding.
    std::optional<QUuid> editedItemID() const;
    // The selected day, "Tue, Mar 10" in the model's locale.
    QString dateText() const;

    // The clock time of an instant in the model's calendar, for the pickers.
    QTime timeOf(Instant instant) const;
    // A picked time lands on the selected day at that hour and minute, second 0; a time the
    // day does not have (a daylight-saving gap) moves to the next that exists.
    void setStartTime(QTime time);
    void setEndTime(QTime time);
    // A project survives a change of client only when the new client offers it.
    void setClient(const std::optional<QUuid>& clientID);
    void setProject(const std::optional<QUuid>& projectID);
    void setBillable(bool billable) { m_draft.billable = billable; }
    // An empty text clears the description; anything else is kept exactly as typed.
    void setDescription(const QString& text);

    // "Select a client" (no client), then the clients on offer, archived ones marked.
    QList<PickerEntry> clientEntries() const;
    // "Select a project", then the draft client's projects on offer.
    QList<PickerEntry> projectEntries() const;
    bool isProjectPickerEnabled() const;

    // The first failing check, in order: a positive interval inside the selected day, a
    // client and project chosen, a target that can receive work, no overlap with work already
    // on the day (the edited item aside).
    std::optional<QString> validationMessage() const;
    bool canSave() const { return !validationMessage(); }

private:
    std::optional<Instant> onSelectedDay(QTime time) const;
    QList<Client> offeredClients() const;
    QList<Project> offeredProjects() const;

    const ReviewModel& m_model;
    ReviewSheet m_sheet;
    ManualWorkDraft m_draft;
};

// The draft of editing a manual item: its own times, target, billable flag and description.
ManualWorkDraft manualWorkDraft(const ReviewedWorkItem& item);

// Saves the draft with the sheet still open. Stored when the sheet may close; otherwise the
// model refused the draft, with the sentence the sheet shows, or could not start.
QCoro::Task<ReviewSheetSave> submitManualWork(ReviewWorkspace* workspace,
                                              std::optional<QUuid> editedItemID,
                                              ManualWorkDraft draft);

} // namespace marrowby
