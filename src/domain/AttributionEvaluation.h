#pragma once

#include "domain/AttributionAssignment.h"
#include "domain/RawEnum.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace marrowby {

// What the rules decided for one segment: the assignment and the rules behind it.
struct AttributionEvaluation {
    std::optional<AttributionAssignment> assignment;
    std::optional<QUuid> winningRuleID;
    QList<QUuid> supportingRuleIDs;  // in the order the engine lists them
    QList<QUuid> conflictingRuleIDs; // in the order the engine lists them

    // No rule attributes the segment.
    static AttributionEvaluation unattributed() { return {}; }
    bool isAttributed() const { return assignment.has_value(); }

    bool operator==(const AttributionEvaluation&) const = default;
};

inline size_t qHash(const AttributionEvaluation& evaluation, size_t seed = 0) {
    seed = qHashOptional(evaluation.assignment, seed);
    seed = qHashOptional(evaluation.winningRuleID, seed);
    return qHashMulti(seed, evaluation.supportingRuleIDs, evaluation.conflictingRuleIDs);
}

} // namespace marrowby
