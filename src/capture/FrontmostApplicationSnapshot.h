#pragma once

#include "domain/ActivitySegment.h"
#include "domain/Instant.h"

#include <cstdint>

namespace marrowby {

// The application in front at one moment, as capture sees it.
struct FrontmostApplicationSnapshot {
    ApplicationIdentity identity;
    // Used to read the application's focused window and to check that the same process is
    // still in front.
    std::int32_t processIdentifier = 0;
    // When the snapshot was taken (time of receipt, not a time carried by the event).
    Instant observedAt;

    bool operator==(const FrontmostApplicationSnapshot&) const = default;
};

inline size_t qHash(const FrontmostApplicationSnapshot& snapshot, size_t seed = 0) {
    return qHashMulti(seed, snapshot.identity, snapshot.processIdentifier, snapshot.observedAt);
}

} // namespace marrowby
