/*
 * Works out what the inspector's client, project and billable controls show for a set of review
 * subjects, and which assignment a pick in them leads to. The constructor computes, once, the
 * single assignment that every subject shares (`m_common`). The mixed checks, the billable choice
 * and the picker entries rescan the subjects on each call, and take their lists from the
 * `AssignmentDirectory` built from the loaded clients and projects. A pick goes through
 * `target()`, which returns nothing when the directory reports a problem and otherwise bills by
 * the project's default. The free `pickerEntries` and `pickerIndex` build and search the list used
 * by both pickers, with the empty entry always at index 0.
 */
#include "review/model/ReviewAssignmentChoices.h"

#include "review/engine/ReviewedItemsFromBlocks.h"
#include "review/model/ReviewInspectorSections.h"

namespace marrowby {

namespace {

// Appended to the name of an archived client or project in picker entries, so "Acme" is listed as
// "Acme (archived)".
const QString kArchivedSuffix = QStringLiteral(" (archived)");

// At least two values, not all present and equal, and at least one present.
bool isMixed(const QList<std::optional<QUuid>>& values) {
    // A single value or an empty list cannot disagree, so one selected subject is never mixed.
    if (values.size() < 2)
        return false;
    // Worked cases: {A, none} is mixed; {A, A} is not; {none, none} is not, because nothing is
    // present; {none, A} is mixed.
    const bool anyPresent =
        std::any_of(values.cbegin(), values.cend(), [](const auto& v) { return v.has_value(); });
    // `allSame` needs the first value to be present, so a list that starts with none never counts
    // as all the same; only `anyPresent` keeps an all-none list from being mixed.
    const bool allSame = values.first().has_value() &&
                         std::all_of(values.cbegin(), values.cend(),
                                     [&](const auto& v) { return v == values.first(); });
    return anyPresent && !allSame;
}

} // namespace

ReviewAssignmentChoices::ReviewAssignmentChoices(QList<ReviewSubject> subjects,
                                                 QList<Client> clients, QList<Project> projects)
    : m_subjects(std::move(subjects)), m_directory(std::move(clients), std::move(projects)) {
    // Compares whole assignments, including the billable flag. Two subjects with the same client
    // and project but different billable flags therefore leave no common assignment. With no
    // subjects the loop does not run and `m_common` stays empty.
    for (qsizetype index = 0; index < m_subjects.size(); ++index) {
        const std::optional<AttributionAssignment> assignment =
            effectiveAssignment(m_subjects[index]);
        // At index 0 `m_common` is still empty, so the comparison is skipped and the first
        // assignment becomes the reference; any unassigned subject clears it.
        if (!assignment || (index > 0 && assignment != m_common)) {
            m_common.reset();
            break;
        }
        m_common = assignment;
    }
}

std::optional<AttributionAssignment>
ReviewAssignmentChoices::effectiveAssignment(const ReviewSubject& subject) {
    // A reviewed item's own assignment wins; otherwise the block is dereferenced unchecked, so a
    // subject without an item must have a block.
    if (const ReviewedWorkItem* item = subject.item())
        return item->assignment();
    // The qualified name reaches the namespace-level function for a block; unqualified lookup
    // inside the class would find this static member first.
    return marrowby::effectiveAssignment(*subject.block());
}

bool ReviewAssignmentChoices::hasMixedClients() const {
    QList<std::optional<QUuid>> values;
    for (const ReviewSubject& subject : m_subjects) {
        const auto assignment = effectiveAssignment(subject);
        // A subject without an assignment contributes none, so a mix of assigned and unassigned
        // subjects counts as mixed.
        values << (assignment ? std::optional(assignment->clientID) : std::nullopt);
    }
    return isMixed(values);
}

bool ReviewAssignmentChoices::hasMixedProjects() const {
    QList<std::optional<QUuid>> values;
    for (const ReviewSubject& subject : m_subjects) {
        const auto assignment = effectiveAssignment(subject);
        values << (assignment ? std::optional(assignment->projectID) : std::nullopt);
    }
    return isMixed(values);
}

// A single ignored observed item among the subjects is enough to lock the billable control;
// `billableHelp` and `note` follow the same answer.
bool ReviewAssignmentChoices::allowsBillableChange() const {
    return std::none_of(m_subjects.cbegin(), m_subjects.cend(),
                        [](const ReviewSubject& s) { return s.isIgnoredObservedItem(); });
}

ReviewAssignmentChoices::BillableChoice ReviewAssignmentChoices::billableChoice() const {
    // No subjects gives `notBillable`. Otherwise each flag is compared with the first, and an
    // unassigned subject counts as false: billable plus unassigned gives `multiple`.
    if (m_subjects.isEmpty())
        return BillableChoice::notBillable;
    const auto flag = [](const ReviewSubject& subject) {
        const auto assignment = effectiveAssignment(subject);
        return assignment && assignment->isBillable;
    };
    const bool first = flag(m_subjects.first());
    for (const ReviewSubject& subject : m_subjects) {
        if (flag(subject) != first)
            return BillableChoice::multiple;
    }
    return first ? BillableChoice::billable : BillableChoice::notBillable;
}

QList<PickerEntry> pickerEntries(const QString& emptyText, const QList<Client>& clients) {
    // The empty entry carries no identifier and always comes first, which is why `pickerIndex`
    // starts searching at 1.
    QList<PickerEntry> entries{{std::nullopt, emptyText}};
    for (const Client& client : clients)
        entries << PickerEntry{client.id,
                               client.isArchived ? client.name + kArchivedSuffix : client.name};
    return entries;
}

QList<PickerEntry> pickerEntries(const QString& emptyText, const QList<Project>& projects) {
    QList<PickerEntry> entries{{std::nullopt, emptyText}};
    for (const Project& project : projects)
        entries << PickerEntry{project.id,
                               project.isArchived ? project.name + kArchivedSuffix : project.name};
    return entries;
}

int pickerIndex(const QList<PickerEntry>& entries, const std::optional<QUuid>& id) {
    // With no `id` the loop condition fails at once. An `id` that is not listed also falls
    // through, so the picker shows the empty entry in both cases.
    for (int index = 1; id && index < entries.size(); ++index) {
        if (entries[index].id == id)
            return index;
    }
    return 0;
}

QList<PickerEntry> ReviewAssignmentChoices::clientEntries() const {
    const std::optional<QUuid> current =
        m_common ? std::optional(m_common->clientID) : std::nullopt;
    // "Multiple" replaces "Not set" as the empty entry's text only when the subjects' clients
    // disagree.
    return pickerEntries(hasMixedClients() ? QStringLiteral("Multiple") : QStringLiteral("Not set"),
                         m_directory.selectableClients(current));
}

QList<PickerEntry> ReviewAssignmentChoices::projectEntries() const {
    const QString empty =
        hasMixedProjects() ? QStringLiteral("Multiple") : QStringLiteral("Not set");
    // With no common assignment there is no single client whose projects could be listed, so only
    // the empty entry is returned; `isProjectPickerEnabled` is false in the same case.
    if (!m_common)
        return pickerEntries(empty, QList<Project>{});
    return pickerEntries(empty,
                         m_directory.selectableProjects(m_common->clientID, m_common->projectID));
}

int ReviewAssignmentChoices::clientIndex() const {
    // Rebuilds the entries on every call; the result is 0 when there is no common assignment or
    // its client is not among those offered.
    return pickerIndex(clientEntries(),
                       m_common ? std::optional(m_common->clientID) : std::nullopt);
}

int ReviewAssignmentChoices::projectIndex() const {
    return pickerIndex(projectEntries(),
                       m_common ? std::optional(m_common->projectID) : std::nullopt);
}

QString ReviewAssignmentChoices::billableHelp() const {
    return allowsBillableChange()
               ? QStringLiteral("Whether this work is billable")
               : QStringLiteral("Restore this work before changing whether it is billable");
}

QList<QString> ReviewAssignmentChoices::billableChoiceTexts() {
    return {QStringLiteral("Multiple"), QStringLiteral("Billable"), QStringLiteral("Non-billable")};
}

std::optional<AttributionAssignment> ReviewAssignmentChoices::target(const QUuid& clientID,
                                                                     const QUuid& projectID) const {
    // The directory check comes first, so the billable default is looked up only for a pair the
    // directory reports no problem with.
    if (m_directory.problem(clientID, projectID))
        return std::nullopt;
    return AttributionAssignment{clientID, projectID,
                                 m_directory.projectsByID().value(projectID).defaultBillable};
}

std::optional<AttributionAssignment>
ReviewAssignmentChoices::assignmentForClient(const QUuid& clientID) const {
    // Takes the first of the client's selectable projects, passing no current project. A client
    // that offers none leads nowhere, and `target` may still refuse the pair.
    const QList<Project> projects = m_directory.selectableProjects(clientID, std::nullopt);
    if (projects.isEmpty())
        return std::nullopt;
    return target(clientID, projects.first().id);
}

std::optional<AttributionAssignment>
ReviewAssignmentChoices::assignmentForProject(const QUuid& projectID) const {
    // Needs the common client: when the subjects' assignments are mixed or missing, a project
    // choice leads nowhere.
    if (!m_common)
        return std::nullopt;
    return target(m_common->clientID, projectID);
}

std::optional<QString> ReviewAssignmentChoices::note() const {
    // The note appears only while some subject is an ignored observed item, the same condition
    // that locks the billable control.
    if (allowsBillableChange())
        return std::nullopt;
    return restoreBeforeAssignmentNote();
}

} // namespace marrowby
