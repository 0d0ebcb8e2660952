#pragma once

#include "domain/ActivityDataScope.h"
#include "domain/LocalDay.h"

#include <QCoroTask>
#include <QList>

namespace marrowby {

// What one deletion of history removed.
struct ActivityDeletionSummary {
    qint64 days = 0;          // the days the scope touched
    qint64 segments = 0;      // recorded segments deleted
    qint64 reviewedItems = 0; // reviewed work items deleted (none for a cut-off)
    bool operator==(const ActivityDeletionSummary&) const = default;
};

// Deleting recorded history by scope. A range and the whole history take the reviewed layer
// with them; a cut-off removes recorded segments (with their browser domains) only. Export
// records are never touched. Both operations may fail with a StoreError.
class ActivityDataRepository {
public:
    virtual ~ActivityDataRepository() = default;

    // The days a deletion of `scope` would touch, earliest first; reads only.
    virtual QCoro::Task<QList<LocalDay>> affectedDays(ActivityDataScope scope,
                                                      CalendarContext calendar) = 0;
    // Deletes what `scope` covers in one save; a failure leaves the store as it was.
    virtual QCoro::Task<ActivityDeletionSummary> deleteActivity(ActivityDataScope scope,
                                                                CalendarContext calendar) = 0;
};

} // namespace marrowby
