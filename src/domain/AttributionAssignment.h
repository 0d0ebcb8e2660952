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

    // Work blocks compare assignments several times per segment, and QUuid's own comparison
    // goes byte by byte through a call; an identifier is 16 bytes with nothing between its
    // fields, so equal bytes are an equal identifier.
    bool operator==(const AttributionAssignment& other) const {
        static_assert(std::has_unique_object_representations_v<QUuid>);
        return isBillable == other.isBillable &&
               std::memcmp(&clientID, &other.clientID, sizeof(QUuid)) == 0 &&
               std::memcmp(&projectID, &other.projectID, sizeof(QUuid)) == 0;
    }
};

inline size_t qHash(const AttributionAssignment& assignment, size_t seed = 0) {
    return qHashMulti(seed, assignment.clientID, assignment.projectID, assignment.isBillable);
}

} // namespace marrowby
