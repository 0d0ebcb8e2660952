#pragma once

#include "support/ObservedReviewStore.h"

#include "store/ActivitySegmentRepository.h"
#include "store/StoreError.h"

#include <QCoroSignal>

namespace marrowby::test {

// The segment store as a screen model sees it, in front of a real one: counts the reads of
// segments by interval, can make them fail, and can hold the next reads at a gate after they
// have read (so a test can let other loads overtake a read that has its result already).
class ObservedSegmentRepository final : public ActivitySegmentRepository {
public:
    explicit ObservedSegmentRepository(ActivitySegmentRepository& store) : m_store(store) {}

    int intervalReads = 0;
    // The intervals read, in order.
    QList<DateInterval> intervals;
    // Interval reads the store has answered (before any gate).
    int answeredReads = 0;
    bool failing = false;
    // How many of the next interval reads wait at `gate` (once read) until it opens.
    int heldReads = 0;
    StoreGate gate;

    QCoro::Task<void> saveSegments(QList<ActivitySegment> segments) override {
        co_await m_store.saveSegments(std::move(segments));
    }
    QCoro::Task<QList<ActivitySegment>> segments(DateInterval interval) override {
        ++intervalReads;
        intervals.append(interval);
        if (failing)
            throw StoreError(QStringLiteral("The disk is full."));
        QList<ActivitySegment> read = co_await m_store.segments(interval);
        ++answeredReads;
        if (heldReads > 0) {
            --heldReads;
            if (!gate.isOpen())
                co_await qCoro(&gate, &StoreGate::opened);
        }
        co_return read;
    }
    QCoro::Task<QList<ObservedApplication>> observedApplications() override {
        co_return co_await m_store.observedApplications();
    }
    QCoro::Task<std::optional<DateInterval>> recordedRange() override {
        co_return co_await m_store.recordedRange();
    }

private:
    ActivitySegmentRepository& m_store;
};

} // namespace marrowby::test
