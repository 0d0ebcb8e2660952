#pragma once

#include <QList>
#include <QUuid>
#include <algorithm>
#include <iterator>

namespace marrowby {

// Whether `a`'s identifier text comes before `b`'s. The text is the fields' fixed-width
// hexadecimal digits in field order, all of one case, so its order is the fields' numeric order:
// compared without writing either text out.
inline bool identifierTextLess(const QUuid& a, const QUuid& b) {
    if (a.data1 != b.data1)
        return a.data1 < b.data1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2;
    if (a.data3 != b.data3)
        return a.data3 < b.data3;
    return std::lexicographical_compare(std::begin(a.data4), std::end(a.data4), std::begin(b.data4),
                                        std::end(b.data4));
}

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
        return identifierTextLess(a.id, b.id);
    });
    return ordered;
}

} // namespace marrowby
