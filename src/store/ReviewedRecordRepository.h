#pragma once

#include "domain/DateInterval.h"
#include "domain/LocalDay.h"
#include "domain/ReviewedDayApproval.h"
#include "domain/ReviewedLayerMutation.h"
#include "domain/ReviewedWorkItem.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace marrowby {

// The reviewed layer: reviewed work items with their slices and dispositions, and the days
// marked ready to bill. Every operation is asynchronous and may fail with a StoreError.
class ReviewedRecordRepository {
public:
    virtual ~ReviewedRecordRepository() = default;

    // Whether any reviewed item is stored (ignored ones count); reads no item's values.
    virtual QCoro::Task<bool> hasReviewedItems() = 0;
    // The items overlapping `interval` (strictly on both ends), by start, end, identifier text.
    virtual QCoro::Task<QList<ReviewedWorkItem>> reviewedItems(DateInterval interval) = 0;
    // The day's approval, matched by the day's key text alone.
    virtual QCoro::Task<std::optional<ReviewedDayApproval>> approval(LocalDay day) = 0;
    // Every approval, earliest day first.
    virtual QCoro::Task<QList<ReviewedDayApproval>> approvals() = 0;
    // Applies the whole edit in one save, or nothing of it.
    virtual QCoro::Task<void> applyReviewedLayerMutation(ReviewedLayerMutation mutation) = 0;
};

} // namespace marrowby
