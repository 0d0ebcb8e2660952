#pragma once

#include "domain/RuleMatch.h"

#include <QUuid>
#include <optional>

namespace marrowby {

// Sends matching activity to a project of a client. Without a billable override the
// project's default decides whether the work is billable.
struct AttributionRule {
    QUuid id;
    bool isEnabled = true;
    int priority = 0;
    RuleMatch match;
    QUuid clientID;
    QUuid projectID;
    std::optional<bool> billableOverride;

    bool operator==(const AttributionRule&) const = default;
};

inline size_t qHash(const AttributionRule& rule, size_t seed = 0) {
    seed = qHashMulti(seed, rule.id, rule.isEnabled, rule.priority, rule.match, rule.clientID,
                      rule.projectID);
    return qHashOptional(rule.billableOverride, seed);
}

} // namespace marrowby
