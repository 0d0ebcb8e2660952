#pragma once

#include "domain/AssignmentDirectory.h"
#include "domain/AttributionAssignment.h"
#include "domain/ReviewSubject.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// One entry of a client or project picker: the empty entry has no identifier.
struct PickerEntry {
    std::optional<QUuid> id;
    QString text;
    bool operator==(const PickerEntry&) const = default;
};

// A picker's entries: the empty entry with `emptyText`, then each client (project) by name,
// archived ones marked " (archived)".
QList<PickerEntry> pickerEntries(const QString& emptyText, const QList<Client>& clients);
QList<PickerEntry> pickerEntries(const QString& emptyText, const QList<Project>& projects);
// The position of `id` among the entries; 0 (the empty entry) when absent or not listed.
int pickerIndex(const QList<PickerEntry>& entries, const std::optional<QUuid>& id);

// What the "Client", "Project" and "Billable" controls of the inspector show for the selected
// subjects, and which assignment a choice in them leads to. Built afresh from the subjects and
// the loaded clients and projects whenever either changes; holds no selection of its own, so a
// choice that leads nowhere leaves the pickers showing what the subjects hold.
class ReviewAssignmentChoices {
public:
    enum class BillableChoice { multiple, billable, notBillable };

    ReviewAssignmentChoices(QList<ReviewSubject> subjects, QList<Client> clients,
                            QList<Project> projects);

    // The assignment a subject carries: an item's own; a block's review's, else its rules'.
    static std::optional<AttributionAssignment> effectiveAssignment(const ReviewSubject& subject);

    // The one assignment every subject carries (client, project and billable flag alike).
    const std::optional<AttributionAssignment>& commonAssignment() const { return m_common; }
    // Some subjects carry a client (project) and the others another one or none.
    bool hasMixedClients() const;
    bool hasMixedProjects() const;
    // No subject is observed work marked as not work.
    bool allowsBillableChange() const;
    // Several subjects: their billable flags, work without an assignment counting as not billable.
    BillableChoice billableChoice() const;

    // "Not set" (or "Multiple"), then the clients on offer, archived ones marked.
    QList<PickerEntry> clientEntries() const;
    // "Not set" (or "Multiple"), then the common client's projects on offer.
    QList<PickerEntry> projectEntries() const;
    bool isProjectPickerEnabled() const { return m_common.has_value(); }
    // The position of the selection in the entries (0, the empty entry, when there is none).
    int clientIndex() const;
    int projectIndex() const;

    // The billable switch of one subject: on also when nothing is assigned.
    bool isBillableOn() const { return !m_common || m_common->isBillable; }
    QString billableHelp() const;
    static QList<QString> billableChoiceTexts();

    // The assignment choosing client `clientID` leads to: its first active project with that
    // project's own billable default; none when the client offers no project.
    std::optional<AttributionAssignment> assignmentForClient(const QUuid& clientID) const;
    // The assignment choosing project `projectID` of the common client leads to.
    std::optional<AttributionAssignment> assignmentForProject(const QUuid& projectID) const;

    // "Restore this work before changing its assignment." while work marked not work is among
    // the subjects.
    std::optional<QString> note() const;

private:
    // A target the directory accepts, billed by its project's default.
    std::optional<AttributionAssignment> target(const QUuid& clientID,
                                                const QUuid& projectID) const;

    QList<ReviewSubject> m_subjects;
    AssignmentDirectory m_directory;
    std::optional<AttributionAssignment> m_common;
};

} // namespace marrowby
