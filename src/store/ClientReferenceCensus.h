#pragma once

#include "domain/ClientReferences.h"

#include <QHash>
#include <QUuid>

namespace marrowby {

// How many stored records point at each client and each project. A target missing from a
// table has all counts zero; the tables may name clients and projects that no longer exist.
struct ClientReferenceCensus {
    // Records naming the client directly or through one of its projects.
    QHash<QUuid, ClientReferences> byClient;
    QHash<QUuid, ClientReferences> byProject;

    ClientReferences client(const QUuid& clientID) const { return byClient.value(clientID); }
    ClientReferences project(const QUuid& projectID) const { return byProject.value(projectID); }

    bool operator==(const ClientReferenceCensus&) const = default;
};

} // namespace marrowby
