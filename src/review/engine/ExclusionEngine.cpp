/*
 * Prepares each rule's match once, in the given order, so excludes builds one match subject per
 * segment and tests the prepared matches until one holds.
 */
#include "review/engine/ExclusionEngine.h"

#include "review/engine/RulePrecedence.h"

namespace marrowby {

ExclusionEngine::ExclusionEngine(QList<ExclusionRule> orderedRules)
    : m_orderedRules(std::move(orderedRules)) {
    // m_matches stays index-aligned with m_orderedRules, one prepared match per rule.
    m_matches.reserve(m_orderedRules.size());
    for (const ExclusionRule& rule : m_orderedRules)
        m_matches.append(PreparedRuleMatch(rule.match));
}

QList<ExclusionRule> ExclusionEngine::precedenceOrder(const QList<ExclusionRule>& rules) {
    return precedenceOrdered(rules);
}

bool ExclusionEngine::excludes(const ActivitySegment& segment) const {
    const MatchSubject subject(segment);
    for (const PreparedRuleMatch& match : m_matches) {
        if (match.matches(subject))
            return true;
    }
    return false;
}

} // namespace marrowby
