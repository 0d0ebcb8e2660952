#pragma once

#include "domain/ClientReferences.h"
#include "store/StoreError.h"

#include <QString>

namespace marrowby {

// The refusals of the client and project operations. Each is raised before anything is
// changed, and its message is the sentence the screens show word for word.

// A stored project keeps the client it was created under.
class ProjectOwnershipRefused : public StoreError {
public:
    ProjectOwnershipRefused();
    bool operator==(const ProjectOwnershipRefused&) const { return true; }
};

// An archived client takes no new projects; its existing ones can still be edited.
class ArchivedClientRefused : public StoreError {
public:
    ArchivedClientRefused();
    bool operator==(const ArchivedClientRefused&) const { return true; }
};

// A client or project that stored records still point at is archived, not deleted.
class ClientDeletionRefused : public StoreError {
public:
    // `name` is the target's stored name as it was saved, or "That client" / "That project".
    ClientDeletionRefused(ClientReferences references, QString name);

    const ClientReferences& references() const { return m_references; }
    const QString& name() const { return m_name; }
    bool operator==(const ClientDeletionRefused& other) const {
        return m_references == other.m_references && m_name == other.m_name;
    }

private:
    ClientReferences m_references;
    QString m_name;
};

// A client or project name that would be stored but could never be read back: it cleans to
// nothing, and such a row would make every read of clients or projects fail.
class UnwritableNameRefused : public StoreError {
public:
    enum class Kind { client, project };
    explicit UnwritableNameRefused(Kind kind);

    Kind kind() const { return m_kind; }
    bool operator==(const UnwritableNameRefused& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

} // namespace marrowby
