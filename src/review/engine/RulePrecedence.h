#pragma once

#include "domain/TextFormats.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <utility>

namespace marrowby {

// The one rule order of the system, shared by attribution and exclusion rules: the enabled
// rules only, smaller priority first, equal priorities by identifier text, and rules equal in
// both keep their input order.
template <typename Rule> QList<Rule> precedenceOrdered(const QList<Rule>& rules) {
    QList<std::pair<QString, Rule>> keyed;
    keyed.reserve(rules.size());
    for (const Rule& rule : rules) {
        if (rule.isEnabled)
            keyed.append({uuidText(rule.id), rule});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second.priority != b.second.priority)
            return a.second.priority < b.second.priority;
        return a.first < b.first;
    });
    QList<Rule> ordered;
    ordered.reserve(keyed.size());
    for (auto& entry : keyed)
        ordered.append(std::move(entry.second));
    return ordered;
}

} // namespace marrowby
