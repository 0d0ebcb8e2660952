#pragma once

#include "domain/SameUuid.h"

#include <QHash>
#include <QUuid>

namespace marrowby {

using ::qHash;

// Where a stretch of work goes: a project of a client, billable or not.
struct AttributionAssignment {
    QUuid clientID;
    QUuid projectID;
    bool isBillable = false;

    // Compared in line: a day's reading compares assignments several times per segment.
    bool operator==(const AttributionAssignment& other) const {
        return isBillable == other.isBillable && sameUuid(clientID, other.clientID) &&
               sameUuid(projectID, other.projectID);
    }
};

inline size_t qHash(const AttributionAssignment& assignment, size_t seed = 0) {
    return qHashMulti(seed, assignment.clientID, assignment.projectID, assignment.isBillable);
}

} // namespace marrowby
