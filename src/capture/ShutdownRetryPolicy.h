#pragma once

#include <QHash>

namespace marrowby {

// How often and how far apart the final flush offers unsaved segments to the store.
struct ShutdownRetryPolicy {
    int attempts = 3;    // at least 1
    double delay = 0.25; // seconds between attempts

    bool operator==(const ShutdownRetryPolicy&) const = default;
};

inline size_t qHash(const ShutdownRetryPolicy& policy, size_t seed = 0) {
    return qHashMulti(seed, policy.attempts, policy.delay);
}

} // namespace marrowby
