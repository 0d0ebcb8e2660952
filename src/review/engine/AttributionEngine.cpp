#include "review/engine/AttributionEngine.h"

#include "review/engine/RulePrecedence.h"

namespace marrowby {

AttributionEngine::AttributionEngine(QList<AttributionRule> orderedRules,
                                     AssignmentDirectory directory)
    : m_orderedRules(std::move(orderedRules)), m_directory(std::move(directory)) {
    // Resolution depends on the rule and the directory alone, so it is settled here once
    // instead of for every segment. A rule that cannot resolve never wins, supports or
    // conflicts, so it is left out of the walk altogether.
    for (const AttributionRule& rule : m_orderedRules) {
        if (auto assignment = resolveAssignment(rule))
            m_prepared.append(PreparedRule{rule.id, PreparedRuleMatch(rule.match), assignment});
    }
}

QList<AttributionRule> AttributionEngine::precedenceOrder(const QList<AttributionRule>& rules) {
    return precedenceOrdered(rules);
}

std::optional<AttributionAssignment>
AttributionEngine::resolveAssignment(const AttributionRule& rule) const {
    if (m_directory.problem(rule.clientID, rule.projectID))
        return std::nullopt;
    const Project& project = *m_directory.projectsByID().constFind(rule.projectID);
    return AttributionAssignment{rule.clientID, rule.projectID,
                                 rule.billableOverride.value_or(project.defaultBillable)};
}

AttributionEvaluation AttributionEngine::evaluate(const ActivitySegment& segment) const {
    const MatchSubject subject(segment);
    AttributionEvaluation evaluation;
    for (const PreparedRule& rule : m_prepared) {
        if (!rule.match.matches(subject))
            continue;
        if (!evaluation.assignment) {
            evaluation.assignment = rule.assignment;
            evaluation.winningRuleID = rule.id;
            evaluation.supportingRuleIDs.append(rule.id);
        } else if (*rule.assignment == *evaluation.assignment) {
            evaluation.supportingRuleIDs.append(rule.id);
        } else {
            evaluation.conflictingRuleIDs.append(rule.id);
        }
    }
    return evaluation;
}

} // namespace marrowby
