#pragma once

#include "store/ActivitySegmentRepository.h"
#include "store/StoreError.h"

#include <functional>
#include <optional>

namespace marrowby::test {

// A segment store that refuses a given number of saves, then saves. Every attempt and every
// saved batch is recorded.
class FakeSegmentRepository final : public ActivitySegmentRepository {
public:
    int failuresRemaining = 0;
    bool failAlways = false;
    // The engine's code a refusal carries (SQLITE_FULL, SQLITE_READONLY…); none: a plain
    // store error.
    std::optional<int> databaseCode;
    QList<QList<ActivitySegment>> attempts;
    QList<ActivitySegment> saved;
    // Called at each attempt (e.g. to note the clock).
    std::function<void()> onAttempt;

    QCoro::Task<void> saveSegments(QList<ActivitySegment> segments) override {
        attempts.append(segments);
        if (onAttempt)
            onAttempt();
        if (failAlways || failuresRemaining > 0) {
            if (failuresRemaining > 0)
                --failuresRemaining;
            if (databaseCode)
                throw DatabaseError(QStringLiteral("The disk is full."), *databaseCode,
                                    *databaseCode);
            throw StoreError(QStringLiteral("The disk is full."));
        }
        saved.append(segments);
        co_return;
    }
    QCoro::Task<QList<ActivitySegment>> segments(DateInterval) override { co_return saved; }
    QCoro::Task<QList<ObservedApplication>> observedApplications() override { co_return {}; }
    QCoro::Task<std::optional<DateInterval>> recordedRange() override { co_return std::nullopt; }
};

} // namespace marrowby::test
