#pragma once

#include "domain/ActivitySegment.h"
#include "domain/AssignmentDirectory.h"
#include "domain/AttributionEvaluation.h"
#include "domain/AttributionRule.h"
#include "review/engine/RuleMatching.h"

#include <QList>
#include <optional>

namespace marrowby {

// Decides which attribution rule sends a segment to a client and project. Built from the
// enabled rules already in precedence order and from the clients and projects of one reading
// (archived ones included: whether a target can receive work is judged per evaluation). A
// plain value: the same rules, directory and segment always give the same answer.
class AttributionEngine {
public:
    AttributionEngine() = default;
    // `orderedRules` must come from precedenceOrder; the engine neither reorders nor filters.
    AttributionEngine(QList<AttributionRule> orderedRules, AssignmentDirectory directory);

    // The enabled rules, smaller priority first, equal priorities by identifier text.
    static QList<AttributionRule> precedenceOrder(const QList<AttributionRule>& rules);

    const QList<AttributionRule>& orderedRules() const { return m_orderedRules; }
    const AssignmentDirectory& directory() const { return m_directory; }

    // The rule's client, project and billable flag, or nothing when the directory reports a
    // problem with the pair (missing, archived, or a project of another client).
    std::optional<AttributionAssignment> resolveAssignment(const AttributionRule& rule) const;

    // The first matching rule whose target can receive work wins; later such rules support it
    // when they resolve to the same assignment and conflict otherwise. Rules whose target
    // cannot receive work take no part at all.
    AttributionEvaluation evaluate(const ActivitySegment& segment) const;

private:
    struct PreparedRule {
        QUuid id;
        PreparedRuleMatch match;
        std::optional<AttributionAssignment> assignment; // resolved once per engine
    };

    QList<AttributionRule> m_orderedRules;
    AssignmentDirectory m_directory;
    QList<PreparedRule> m_prepared; // the resolvable rules only, in order
};

} // namespace marrowby
