#pragma once

#include <QHash>
#include <QUuid>

namespace marrowby {

using ::qHash;

// Where a stretch of work goes: a project of a client, billable or not.
struct AttributionAssignment {
    QUuid clientID;
    QUuid projectID;
    bool isBillable = false;

    bool operator==(const AttributionAssignment&) const = default;
};

inline size_t qHash(const AttributionAssignment& assignment, size_t seed = 0) {
    return qHashMulti(seed, assignment.clientID, assignment.projectID, assignment.isBillable);
}

} // namespace marrowby
