#pragma once

#include "app/OneAtATime.h"
#include "capture/CaptureWriterBarrier.h"
#include "store/ActivityDataRepository.h"

#include <QObject>
#include <functional>

namespace marrowby {

// The one way history is deleted in the running application: the deletion sheets and the
// retention cleanup all come here. Each deletion goes through a fresh deletion coordinator
// over the store and capture, and deletions run one at a time, so the end of one never lets
// capture go while another is deleting. After every successful deletion `deleted` is
// emitted (the store session moves its activity-data revision on); a refused or failed one
// changes nothing.
class HistoryDeletion : public QObject {
    Q_OBJECT
public:
    struct Sources {
        // The store that deletes; null while the store is not open.
        std::function<ActivityDataRepository*()> store;
        // Capture's writer barrier; null when there is no capture.
        std::function<CaptureWriterBarrier*()> writer;
        // The calendar of the scope's days; the system's own by default.
        std::function<CalendarContext()> calendar = [] { return CalendarContext::autoUpdating(); };
    };

    explicit HistoryDeletion(Sources sources, QObject* parent = nullptr);

    // Fails with ActivityDeletionUnavailable without a store, ActivityDeletionRefused when
    // capture cannot save what it holds, or the store's own error.
    QCoro::Task<ActivityDeletionSummary> deleteActivityData(ActivityDataScope scope);

    bool isDeleting() const { return m_turns.isBusy(); }

signals:
    void deleted(const ActivityDeletionSummary& summary);

private:
    QCoro::Task<ActivityDeletionSummary> deleteNow(ActivityDataScope scope);

    Sources m_sources;
    OneAtATime m_turns;
};

} // namespace marrowby
