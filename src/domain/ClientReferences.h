#pragma once

#include <QHash>

namespace marrowby {

using ::qHash;

// How many stored records point at one client (or project).
struct ClientReferences {
    long long corrections = 0; // segment reviews
    long long reviewedItems = 0;
    long long rules = 0;
    long long exports = 0;

    bool operator==(const ClientReferences&) const = default;
};

inline size_t qHash(const ClientReferences& references, size_t seed = 0) {
    return qHashMulti(seed, references.corrections, references.reviewedItems, references.rules,
                      references.exports);
}

} // namespace marrowby
