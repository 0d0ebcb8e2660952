#pragma once

#include <QHash>

namespace marrowby {

using ::qHash;

// Why a client and project cannot receive new work, in the order the checks run.
enum class AssignmentTargetProblem {
    clientMissing,
    projectMissing,
    clientArchived,
    projectArchived,
    projectBelongsToAnotherClient,
};

inline size_t qHash(AssignmentTargetProblem problem, size_t seed = 0) {
    return qHash(int(problem), seed);
}

} // namespace marrowby
