#pragma once

#include "domain/AssignmentTargetProblem.h"
#include "domain/Client.h"
#include "domain/Project.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <optional>

namespace marrowby {

// The clients and projects known at one moment: decides whether a client and project can
// still receive work and which of them a picker offers.
class AssignmentDirectory {
public:
    AssignmentDirectory() = default;
    // Both lists are kept as given; when identifiers repeat, the lookups keep the first entry.
    AssignmentDirectory(QList<Client> clients, QList<Project> projects);

    const QList<Client>& clients() const { return m_clients; }
    const QList<Project>& projects() const { return m_projects; }
    const QHash<QUuid, Client>& clientsByID() const { return m_clientsByID; }
    const QHash<QUuid, Project>& projectsByID() const { return m_projectsByID; }

    // The name of the client or project with that identifier, archived ones included.
    std::optional<QString> clientName(const QUuid& id) const;
    std::optional<QString> projectName(const QUuid& id) const;

    // The first reason the pair cannot receive work, or nothing when it can.
    std::optional<AssignmentTargetProblem> problem(const QUuid& clientID,
                                                   const QUuid& projectID) const;

    // The clients a picker offers: the active ones, plus the selected one while it is archived.
    QList<Client> selectableClients(const std::optional<QUuid>& selectedClientID) const;
    // The projects a picker offers for a client: its active projects (none while the client
    // is archived or unknown), plus the selected project of that client whatever its state.
    QList<Project> selectableProjects(const QUuid& clientID,
                                      const std::optional<QUuid>& selectedProjectID) const;

private:
    QList<Client> m_clients;
    QList<Project> m_projects;
    QHash<QUuid, Client> m_clientsByID;
    QHash<QUuid, Project> m_projectsByID;
};

} // namespace marrowby
