#pragma once

#include "domain/ActivitySegment.h"
#include "domain/ExclusionRule.h"
#include "review/engine/RuleMatching.h"

#include <QList>

namespace marrowby {

// Decides whether an exclusion rule hides a segment from review. Exclusion rules have no
// target, so their order only changes the order of testing.
class ExclusionEngine {
public:
    ExclusionEngine() = default;
    // `orderedRules` must come from precedenceOrder; the engine neither reorders nor filters.
    explicit ExclusionEngine(QList<ExclusionRule> orderedRules);

    // The enabled rules, smaller priority first, equal priorities by identifier text.
    static QList<ExclusionRule> precedenceOrder(const QList<ExclusionRule>& rules);

    const QList<ExclusionRule>& orderedRules() const { return m_orderedRules; }

    // True as soon as one rule's conditions hold for the segment; false without rules.
    bool excludes(const ActivitySegment& segment) const;

private:
    QList<ExclusionRule> m_orderedRules;
    QList<PreparedRuleMatch> m_matches;
};

} // namespace marrowby
