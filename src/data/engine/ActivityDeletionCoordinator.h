#pragma once

#include "capture/CaptureWriterBarrier.h"
#include "store/ActivityDataRepository.h"

namespace marrowby {

// Deletes history while capture may be running: when capture holds unsaved evidence that may
// reach into the scope, it has capture close and save everything and hold further writes (the
// writer barrier), deletes only once nothing is left unsaved, and always lets capture go
// again. Built for one deletion; used on the main thread.
class ActivityDeletionCoordinator {
public:
    // `writer` is absent when there is no capture.
    ActivityDeletionCoordinator(ActivityDataRepository& store, CaptureWriterBarrier* writer,
                                CalendarContext calendar);

    // Fails with ActivityDeletionRefused when capture cannot save what it holds (the store is
    // not called), or with the store's own error after capture was let go.
    QCoro::Task<ActivityDeletionSummary> deleteActivity(ActivityDataScope scope);

private:
    ActivityDataRepository& m_store;
    CaptureWriterBarrier* m_writer;
    CalendarContext m_calendar;
};

} // namespace marrowby
