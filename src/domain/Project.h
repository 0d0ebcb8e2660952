#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

namespace marrowby {

using ::qHash;

// A project of one client. Archived projects keep their past work but receive no new work.
struct Project {
    QUuid id;
    QUuid clientID;
    QString name;
    bool defaultBillable = false;
    bool isArchived = false;

    bool operator==(const Project&) const = default;
};

inline size_t qHash(const Project& project, size_t seed = 0) {
    return qHashMulti(seed, project.id, project.clientID, project.name, project.defaultBillable,
                      project.isArchived);
}

} // namespace marrowby
