/*
 * Keeps the client and project lists as given, plus identifier lookups built once in the
 * constructor. problem checks a pair in a fixed order and stops at the first failure. The
 * selectable lists take the active entries, add back the current selection where the rules allow,
 * and sort the result for display.
 */
#include "domain/AssignmentDirectory.h"

#include "domain/LocalizedStandardOrder.h"

#include <algorithm>

namespace marrowby {

namespace {

// Sorts stably by localized name with both identifiers passed to the comparison. Entries the
// comparison treats as equal keep their list order.
template <typename T> void sortForPicker(QList<T>& values) {
    std::stable_sort(values.begin(), values.end(), [](const T& a, const T& b) {
        return localizedStandardLess(a.name, a.id, b.name, b.id);
    });
}

template <typename T> bool containsID(const QList<T>& values, const QUuid& id) {
    return std::any_of(values.begin(), values.end(), [&](const T& v) { return v.id == id; });
}

} // namespace

AssignmentDirectory::AssignmentDirectory(QList<Client> clients, QList<Project> projects)
    : m_clients(std::move(clients)), m_projects(std::move(projects)) {
    for (const Client& client : std::as_const(m_clients)) {
        // Checks first because QHash::insert replaces an existing entry; this way the first entry
        // wins for a repeated identifier.
        if (!m_clientsByID.contains(client.id))
            m_clientsByID.insert(client.id, client);
    }
    for (const Project& project : std::as_const(m_projects)) {
        if (!m_projectsByID.contains(project.id))
            m_projectsByID.insert(project.id, project);
    }
}

std::optional<QString> AssignmentDirectory::clientName(const QUuid& id) const {
    const auto found = m_clientsByID.constFind(id);
    if (found == m_clientsByID.cend())
        return std::nullopt;
    return found->name;
}

std::optional<QString> AssignmentDirectory::projectName(const QUuid& id) const {
    const auto found = m_projectsByID.constFind(id);
    if (found == m_projectsByID.cend())
        return std::nullopt;
    return found->name;
}

std::optional<AssignmentTargetProblem> AssignmentDirectory::problem(const QUuid& clientID,
                                                                    const QUuid& projectID) const {
    // Existence comes before archive state. A missing client reports clientMissing even when the
    // project is also missing, and an archived client outranks an archived project.
    const auto client = m_clientsByID.constFind(clientID);
    if (client == m_clientsByID.cend())
        return AssignmentTargetProblem::clientMissing;
    const auto project = m_projectsByID.constFind(projectID);
    if (project == m_projectsByID.cend())
        return AssignmentTargetProblem::projectMissing;
    if (client->isArchived)
        return AssignmentTargetProblem::clientArchived;
    if (project->isArchived)
        return AssignmentTargetProblem::projectArchived;
    // Runs last, so a project of another client that is also archived reports projectArchived.
    if (project->clientID != clientID)
        return AssignmentTargetProblem::projectBelongsToAnotherClient;
    return std::nullopt;
}

QList<Client>
AssignmentDirectory::selectableClients(const std::optional<QUuid>& selectedClientID) const {
    QList<Client> offered;
    for (const Client& client : m_clients) {
        if (!client.isArchived)
            offered.append(client);
    }
    if (selectedClientID) {
        const auto selected = m_clientsByID.constFind(*selectedClientID);
        // The selected client is added only while it is archived, since an active one is already
        // listed. An unknown identifier adds nothing.
        if (selected != m_clientsByID.cend() && selected->isArchived &&
            !containsID(offered, *selectedClientID))
            offered.append(*selected);
    }
    sortForPicker(offered);
    return offered;
}

QList<Project>
AssignmentDirectory::selectableProjects(const QUuid& clientID,
                                        const std::optional<QUuid>& selectedProjectID) const {
    QList<Project> offered;
    const auto client = m_clientsByID.constFind(clientID);
    // An archived or unknown client offers none of its projects, but the selected project can
    // still be added below.
    if (client != m_clientsByID.cend() && !client->isArchived) {
        for (const Project& project : m_projects) {
            if (project.clientID == clientID && !project.isArchived)
                offered.append(project);
        }
    }
    if (selectedProjectID) {
        const auto selected = m_projectsByID.constFind(*selectedProjectID);
        // Unlike a client, the selected project is added whatever its archive state, provided it
        // belongs to this client. containsID keeps an active one from appearing twice.
        if (selected != m_projectsByID.cend() && selected->clientID == clientID &&
            !containsID(offered, *selectedProjectID))
            offered.append(*selected);
    }
    sortForPicker(offered);
    return offered;
}

} // namespace marrowby
