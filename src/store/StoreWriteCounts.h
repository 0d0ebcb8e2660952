#pragma once

#include <atomic>
#include <cstdint>

namespace marrowby {

// What a committed write may have changed.
enum class WriteReach {
    // Any table: every write but capture's segment saves.
    anything,
    // Activity segments (and their browser domains) only, added or replaced: nothing else
    // stored, and no segment removed.
    activitySegments,
};

namespace detail {
inline std::atomic<std::uint64_t>& committedWriteCounter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

inline std::atomic<std::uint64_t>& committedWriteBeyondSegmentsCounter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

// Called once a write has committed. The count of writes beyond segments goes up first, so
// every write the total count includes is already in that count too.
inline void countCommittedWrite(WriteReach reach) {
    if (reach == WriteReach::anything)
        committedWriteBeyondSegmentsCounter().fetch_add(1);
    committedWriteCounter().fetch_add(1);
}
} // namespace detail

// How many writes this process has committed to any store so far. A reader that notes it
// before reading and finds it unchanged later knows that what it read is still current.
inline std::uint64_t committedStoreWrites() {
    return detail::committedWriteCounter().load();
}

// Both counts of committed writes, read together.
struct StoreWriteCounts {
    // Every write.
    std::uint64_t all = 0;
    // Writes that may have changed something other than activity segments (reach `anything`).
    std::uint64_t beyondSegments = 0;
    bool operator==(const StoreWriteCounts&) const = default;
};

// The total is read first: any write it includes is then also included in `beyondSegments`
// when it reached beyond segments. So a reader that finds `beyondSegments` unchanged since an
// earlier reading knows that everything written up to `all`, apart from segments, was in place
// at that earlier reading.
inline StoreWriteCounts committedStoreWriteCounts() {
    StoreWriteCounts counts;
    counts.all = detail::committedWriteCounter().load();
    counts.beyondSegments = detail::committedWriteBeyondSegmentsCounter().load();
    return counts;
}

} // namespace marrowby
