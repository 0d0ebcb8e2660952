#pragma once

#include "domain/AttributionRule.h"
#include "domain/ExclusionRule.h"

#include <QCoroTask>
#include <QList>
#include <QUuid>
#include <optional>

namespace marrowby {

// Reading and changing attribution and exclusion rules. Every operation is asynchronous and
// may fail with a StoreError. The fetches promise no order: callers that show or evaluate
// rules sort them (priority, then identifier). Rule identifiers must be distinct across both
// kinds.
class AttributionRuleRepository {
public:
    virtual ~AttributionRuleRepository() = default;

    virtual QCoro::Task<QList<AttributionRule>> fetchAttributionRules() = 0;
    // Inserts or updates the rule together with its browser-domain criterion.
    virtual QCoro::Task<void> saveAttributionRule(AttributionRule rule) = 0;
    // Gives the rules named in `order` the priorities 0, 1, 2, … of their places, in one save
    // that rolls back entirely on any error, so the stored order is never half rewritten.
    // `added`, when given, is inserted (or replaced) in the same save with the priority of its
    // place in `order`. Identifiers without a stored rule are skipped: a rule deleted meanwhile
    // never comes back. Only priorities change; the other fields of listed rules are left alone.
    virtual QCoro::Task<void> saveAttributionRuleOrder(QList<QUuid> order,
                                                       std::optional<AttributionRule> added) = 0;
    // Deleting an identifier without a rule is not an error.
    virtual QCoro::Task<void> deleteAttributionRule(QUuid ruleID) = 0;
    virtual QCoro::Task<QList<ExclusionRule>> fetchExclusionRules() = 0;
    virtual QCoro::Task<void> saveExclusionRule(ExclusionRule rule) = 0;
    virtual QCoro::Task<void> deleteExclusionRule(QUuid ruleID) = 0;
};

} // namespace marrowby
