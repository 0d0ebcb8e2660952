#pragma once

#include "domain/DateInterval.h"

#include <QList>
#include <atomic>
#include <cstdint>
#include <optional>

namespace marrowby {

// What a committed write may have changed.
enum class WriteReach {
    // Any table: every write not named below.
    anything,
    // Activity segments (and their browser domains) only, added or replaced, all of them and
    // the versions they replaced within the span the write reports: nothing else stored, and no
    // segment removed.
    activitySegments,
    // The reviewed layer (reviewed work, segment reviews, approvals) of the time within the span
    // the write reports only: the items it adds, replaces or removes, their slices and days, the
    // segments whose reviews it changes and the days it approves all lie within the span.
    reviewedDays,
    // Export records only.
    exportHistory,
};

// Both counts of committed writes, read together.
struct StoreWriteCounts {
    // Every write.
    std::uint64_t all = 0;
    // Writes that may have changed something other than activity segments (every reach but
    // `activitySegments`).
    std::uint64_t beyondSegments = 0;
    // Writes that may have changed what any day reads as (rules, clients, billing, deletions):
    // reach `anything`. The others changed export records only, or only what lies within the
    // span they reported (spannedWritesSince).
    std::uint64_t anyDay = 0;
    bool operator==(const StoreWriteCounts&) const = default;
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

inline std::atomic<std::uint64_t>& committedWriteAnyDayCounter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

// Called once a write has committed, with the span a segment or reviewed-layer write reports
// (such a write without one counts as reaching anything). The narrower counts go up first, so
// every write the total count includes is already in them too, and a spanned write's span is
// noted before any count includes it.
void countCommittedWrite(WriteReach reach, const std::optional<DateInterval>& span = std::nullopt);
} // namespace detail

// How many writes this process has committed to any store so far. A reader that notes it
// before reading and finds it unchanged later knows that what it read is still current.
inline std::uint64_t committedStoreWrites() {
    return detail::committedWriteCounter().load();
}

// The total is read first: any write it includes is then also included in `beyondSegments` and
// `anyDay` when it reached that far. So a reader that finds `beyondSegments` unchanged since an
// earlier reading knows that everything written up to `all`, apart from segments, was in place
// at that earlier reading.
inline StoreWriteCounts committedStoreWriteCounts() {
    StoreWriteCounts counts;
    counts.all = detail::committedWriteCounter().load();
    counts.beyondSegments = detail::committedWriteBeyondSegmentsCounter().load();
    counts.anyDay = detail::committedWriteAnyDayCounter().load();
    return counts;
}

// The spans of time that the segment and reviewed-layer writes counted after the first `since`
// writes reported, as closed intervals (a write at one instant reports a span of length 0).
// A reader that noted the counts before reading, and later finds `anyDay` unchanged, knows that
// nothing it read outside these spans has changed (export records aside). The log keeps the
// latest writes apart and joins older ones, so a span may reach wider than the writes did,
// never narrower. Every write counted in a `committedStoreWriteCounts` read before this call
// is covered.
QList<DateInterval> spannedWritesSince(std::uint64_t since);

} // namespace marrowby
