#pragma once

#include "domain/TextFormats.h"

#include <QList>
#include <algorithm>

namespace marrowby {

// The one rule order of the system, shared by attribution and exclusion rules: the enabled
// rules only, smaller priority first, equal priorities by identifier text, and rules equal in
// both keep their input order.
template <typename Rule> QList<Rule> precedenceOrdered(const QList<Rule>& rules) {
    QList<Rule> ordered;
    ordered.reserve(rules.size());
    for (const Rule& rule : rules) {
        if (rule.isEnabled)
            ordered.append(rule);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const Rule& a, const Rule& b) {
        if (a.priority != b.priority)
            return a.priority < b.priority;
        return uuidTextLess(a.id, b.id);
    });
    return ordered;
}

} // namespace marrowby
