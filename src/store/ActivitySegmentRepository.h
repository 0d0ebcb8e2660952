#pragma once

#include "domain/ActivitySegment.h"
#include "domain/DateInterval.h"

#include "domain/TextFormats.h"

#include <QCoroTask>
#include <QList>
#include <algorithm>
#include <optional>

namespace marrowby {

// An application seen in recorded segments.
struct ObservedApplication {
    QString bundleIdentifier;
    QString displayName;
    Instant lastSeen;
    bool operator==(const ObservedApplication&) const = default;
};

inline size_t qHash(const ObservedApplication& application, size_t seed = 0) {
    return qHashMulti(seed, application.bundleIdentifier, application.displayName,
                      application.lastSeen);
}

// Where a read in start order stopped: the last segment it returned.
struct SegmentPosition {
    Instant start;
    QUuid id;
};

// Saving and reading recorded segments. Every operation runs on the store's own worker and
// may fail with a StoreError.
class ActivitySegmentRepository {
public:
    virtual ~ActivitySegmentRepository() = default;
    virtual QCoro::Task<void> saveSegments(QList<ActivitySegment> segments) = 0;
    virtual QCoro::Task<QList<ActivitySegment>> segments(DateInterval interval) = 0;
    virtual QCoro::Task<QList<ObservedApplication>> observedApplications() = 0;
    virtual QCoro::Task<std::optional<DateInterval>> recordedRange() = 0;

    // The next at most `limit` segments after `after` (from the first without it) in the order
    // of start, then identifier text, so a long history can be read a bounded stretch at a
    // time. This fallback reads every segment; stores override it.
    virtual QCoro::Task<QList<ActivitySegment>>
    segmentsInStartOrder(std::optional<SegmentPosition> after, int limit) {
        QList<ActivitySegment> all =
            co_await segments(DateInterval{Instant::distantPast(), Instant::distantFuture()});
        const auto less = [](const ActivitySegment& a, const ActivitySegment& b) {
            return a.start != b.start ? a.start < b.start : uuidTextLess(a.id, b.id);
        };
        std::sort(all.begin(), all.end(), less);
        auto first = all.begin();
        if (after) {
            ActivitySegment key;
            key.start = after->start;
            key.id = after->id;
            first = std::upper_bound(all.begin(), all.end(), key, less);
        }
        co_return QList<ActivitySegment>(first,
                                         first + std::min<qsizetype>(limit, all.end() - first));
    }
};

} // namespace marrowby
