#pragma once

#include <QHash>
#include <QUuid>
#include <cstring>
#include <type_traits>

namespace marrowby {

using ::qHash;

// Where a stretch of work goes: a project of a client, billable or not.
struct AttributionAssignment {
    QUuid clientID;
    QUuid projectID;
    bool isBillable = false;

    // Compared as the identifiers' bytes: a day's reading compares assignments several times
    // per segment, and QUuid's comparison field by field, out of line, cost more than the rest
    // of each step.
    bool operator==(const AttributionAssignment& other) const {
        static_assert(std::has_unique_object_representations_v<QUuid>,
                      "equal identifiers have equal bytes");
        return isBillable == other.isBillable &&
               std::memcmp(&clientID, &other.clientID, sizeof(QUuid)) == 0 &&
               std::memcmp(&projectID, &other.projectID, sizeof(QUuid)) == 0;
    }
};

inline size_t qHash(const AttributionAssignment& assignment, size_t seed = 0) {
    return qHashMulti(seed, assignment.clientID, assignment.projectID, assignment.isBillable);
}

} // namespace marrowby
