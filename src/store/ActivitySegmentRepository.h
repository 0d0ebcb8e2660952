#pragma once

#include "domain/ActivitySegment.h"
#include "domain/DateInterval.h"

#include <QCoroTask>
#include <QList>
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

// Saving and reading recorded segments. Every operation runs on the store's own worker and
// may fail with a StoreError.
class ActivitySegmentRepository {
public:
    virtual ~ActivitySegmentRepository() = default;
    virtual QCoro::Task<void> saveSegments(QList<ActivitySegment> segments) = 0;
    virtual QCoro::Task<QList<ActivitySegment>> segments(DateInterval interval) = 0;
    virtual QCoro::Task<QList<ObservedApplication>> observedApplications() = 0;
    virtual QCoro::Task<std::optional<DateInterval>> recordedRange() = 0;
};

} // namespace marrowby
