#pragma once

#include "domain/RuleMatch.h"

#include <QUuid>

namespace marrowby {

// Marks matching activity as not work to be reviewed.
struct ExclusionRule {
    QUuid id;
    bool isEnabled = true;
    int priority = 0;
    RuleMatch match;

    bool operator==(const ExclusionRule&) const = default;
};

inline size_t qHash(const ExclusionRule& rule, size_t seed = 0) {
    return qHashMulti(seed, rule.id, rule.isEnabled, rule.priority, rule.match);
}

} // namespace marrowby
