/*
 * Holds one flag per export column, all off by default, with member-wise equality and a hash over
 * all eight flags in declaration order.
 */
#pragma once

#include <QHash>

namespace marrowby {

using ::qHash;

// Which columns an export shows.
struct ExportFieldSet {
    bool includesDate = false;
    bool includesClient = false;
    bool includesProject = false;
    bool includesDuration = false;
    bool includesTimeOfDay = false;
    bool includesDescription = false;
    bool includesBillableState = false;
    bool includesRateAndAmount = false;

    bool operator==(const ExportFieldSet&) const = default;
};

// The hash covers every flag that equality compares, so equal field sets always hash the same, as
// QHash keys require.
inline size_t qHash(const ExportFieldSet& f, size_t seed = 0) {
    return qHashMulti(seed, f.includesDate, f.includesClient, f.includesProject, f.includesDuration,
                      f.includesTimeOfDay, f.includesDescription, f.includesBillableState,
                      f.includesRateAndAmount);
}

} // namespace marrowby
