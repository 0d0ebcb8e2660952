#pragma once

#include "store/ActivitySegmentRepository.h"
#include "store/StoreWorker.h"

#include <memory>

namespace marrowby {

class StoreContainer;

// The segment store. A segment is kept as an ActivitySegmentEntity row plus, when it has a
// browser domain, a SegmentBrowserDomainEntity row; reads join the two by the segment's
// identifier. The repository owns its own connection to the shared store and runs every
// operation on its own serial worker; rows never leave that worker, only values do.
class PersistentActivitySegmentRepository final : public ActivitySegmentRepository {
public:
    explicit PersistentActivitySegmentRepository(std::shared_ptr<StoreContainer> container);
    ~PersistentActivitySegmentRepository() override;

    // Stores the whole batch in one write or nothing of it. A segment whose identifier is
    // already stored replaces the stored segment, browser domain included (capture retries
    // whole batches). A segment that does not end after it starts refuses the batch with
    // InvalidSegmentError before anything is written.
    QCoro::Task<void> saveSegments(QList<ActivitySegment> segments) override;
    // The segments overlapping `interval` (strictly on both ends), whole, ordered by start, then
    // end, then identifier text. One unreadable row fails the whole read.
    QCoro::Task<QList<ActivitySegment>> segments(DateInterval interval) override;
    // Each application seen in recorded segments once, with the name stored with its latest
    // segment; most recently seen first, ties by bundle identifier. "unknown" is never listed.
    QCoro::Task<QList<ObservedApplication>> observedApplications() override;
    // From the earliest start to the latest end of all segments; nothing for an empty store or
    // when that span is empty.
    QCoro::Task<std::optional<DateInterval>> recordedRange() override;
    // Walks the start index from the position on, so each stretch costs its own rows only.
    QCoro::Task<QList<ActivitySegment>> segmentsInStartOrder(std::optional<SegmentPosition> after,
                                                             int limit) override;

private:
    std::shared_ptr<StoreContainer> m_container;
    StoreWorker m_worker;
};

} // namespace marrowby
