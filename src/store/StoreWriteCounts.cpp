#include "store/StoreWriteCounts.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace marrowby {

namespace {

// A spanned write: the total count once it was included, and its span.
struct SpannedWrite {
    std::uint64_t count = 0;
    DateInterval span;
};

// Capture saves a segment at every switch: a day brings a thousand spans or so. The oldest are
// joined two into one beyond this many, which keeps the log small and only widens what an old
// reader is told changed.
constexpr std::size_t kKeptSpans = 1024;

struct SpanLog {
    std::mutex mutex;
    std::vector<SpannedWrite> writes; // by count
};

SpanLog& spanLog() {
    static SpanLog log;
    return log;
}

} // namespace

namespace detail {

void countCommittedWrite(WriteReach reach, const std::optional<DateInterval>& span) {
    const bool spanned =
        (reach == WriteReach::activitySegments || reach == WriteReach::reviewedDays) && span;
    SpanLog& log = spanLog();
    // One write is counted at a time, so the count a span is noted with is the one its write
    // gets.
    const std::lock_guard lock(log.mutex);
    if (spanned) {
        log.writes.push_back(SpannedWrite{committedWriteCounter().load() + 1, *span});
        if (log.writes.size() > kKeptSpans) {
            log.writes[1].span = spanning(log.writes[0].span, log.writes[1].span);
            log.writes.erase(log.writes.begin());
        }
    }
    if (reach != WriteReach::activitySegments)
        committedWriteBeyondSegmentsCounter().fetch_add(1);
    if (reach == WriteReach::anything || (reach != WriteReach::exportHistory && !spanned))
        committedWriteAnyDayCounter().fetch_add(1);
    committedWriteCounter().fetch_add(1);
}

} // namespace detail

QList<DateInterval> spannedWritesSince(std::uint64_t since) {
    SpanLog& log = spanLog();
    const std::lock_guard lock(log.mutex);
    QList<DateInterval> spans;
    const auto first = std::upper_bound(
        log.writes.cbegin(), log.writes.cend(), since,
        [](std::uint64_t count, const SpannedWrite& write) { return count < write.count; });
    for (auto it = first; it != log.writes.cend(); ++it)
        spans.append(it->span);
    return spans;
}

} // namespace marrowby
