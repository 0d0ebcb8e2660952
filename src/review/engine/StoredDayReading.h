#pragma once

#include "review/engine/DayReading.h"
#include "store/ActivitySegmentRepository.h"
#include "store/AttributionRuleRepository.h"
#include "store/BillingRepository.h"
#include "store/ClientDirectoryRepository.h"
#include "store/ReviewedRecordRepository.h"
#include "store/SegmentReviewRepository.h"

#include <QCoroTask>
#include <QList>

namespace marrowby {

// The stores a day reading loads from. The caller keeps them alive until the reading is done.
struct DayReadingRepositories {
    // Null reads no segments, reviews or rules: the readings then carry reviewed lines only.
    ActivitySegmentRepository* segments = nullptr;
    SegmentReviewRepository* segmentReviews = nullptr;
    AttributionRuleRepository* rules = nullptr;
    ReviewedRecordRepository* reviewedRecords = nullptr; // required
    ClientDirectoryRepository* clients = nullptr;        // required
    // Null reads no billing: no currency, rates or roundings and no export snapshots.
    BillingRepository* billing = nullptr;
};

// Whether the readings keep each day's reviewed items (with their source slices), or only what
// is worked out from them: a caller that counts days by readiness or lines needs no items, and
// ninety days of them hold megabytes of slices.
enum class DayReadingItems { kept, dropped };

// Loads what the given days need (segments, reviews and reviewed items of the period they
// span, every approval, rule, client, project and billing entry, the snapshots touching the
// period) and reads the days with the pure dayReading. Store failures propagate as StoreError.
QCoro::Task<DayReadingResult> dayReading(DayReadingRepositories repositories, QList<LocalDay> days,
                                         CalendarContext calendar,
                                         DayRevisionNeed revisions = DayRevisionNeed::everyDay,
                                         DayReadingItems items = DayReadingItems::kept);

} // namespace marrowby
