#pragma once

#include "domain/Client.h"
#include "domain/Project.h"
#include "store/ClientReferenceCensus.h"

#include <QCoroTask>
#include <QList>
#include <QUuid>

namespace marrowby {

// Reading and changing the user's clients and projects. Every operation is asynchronous and
// may fail with a StoreError; the refusals are the types of ClientStoreRefusals.h.
class ClientDirectoryRepository {
public:
    virtual ~ClientDirectoryRepository() = default;

    // Every client with its colour, names cleaned, in picker order (name, then identifier text);
    // archived clients are mixed in. One unreadable row fails the whole read.
    virtual QCoro::Task<QList<Client>> fetchClients() = 0;
    // Every project, in the same order as clients and not grouped by client.
    virtual QCoro::Task<QList<Project>> fetchProjects() = 0;
    // Inserts or updates the client together with its colour (no colour removes the stored one).
    virtual QCoro::Task<void> saveClient(Client client) = 0;
    // Inserts or updates the project. Refuses moving a stored project to another client
    // (ProjectOwnershipRefused) and creating one under an archived client
    // (ArchivedClientRefused).
    virtual QCoro::Task<void> saveProject(Project project) = 0;
    virtual QCoro::Task<ClientReferenceCensus> referenceCensus() = 0;
    // Removes the client with its projects and colour, unless anything still points at it
    // (ClientDeletionRefused).
    virtual QCoro::Task<void> deleteClient(QUuid clientID) = 0;
    virtual QCoro::Task<void> deleteProject(QUuid projectID) = 0;
};

} // namespace marrowby
