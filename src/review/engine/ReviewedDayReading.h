#pragma once

#include "billing/BillingCurrency.h"
#include "domain/DayRevision.h"
#include "domain/LocalDay.h"
#include "domain/ReviewedWorkItem.h"
#include "review/engine/ReviewedDayLine.h"

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// The billing view of one day with activity: its fresh revision, whether it is ready to bill,
// its reviewed items and its lines. It holds no totals; combineDayLines gives them.
struct ReviewedDayReading {
    LocalDay day;
    // Computed now from the day's items and derived blocks; empty for a day the reading was
    // told not to compute it for (DayRevisionNeed::comparedDaysOnly).
    ReviewedDayRevision revision;
    // A stored approval of the day carries exactly this revision.
    bool isReady = false;
    // Every reviewed item of the day, included and ignored, in input order.
    QList<ReviewedWorkItem> items;
    // One line per included reviewed item, then one per derived block not set aside.
    QList<ReviewedDayLine> lines;
    std::optional<BillingCurrency> currency;
    // Absent when ready; otherwise the day's blocker sentences, absent without a blocker.
    std::optional<QString> notReadyReason;

    bool operator==(const ReviewedDayReading&) const = default;
};

inline size_t qHash(const ReviewedDayReading& reading, size_t seed = 0) {
    seed = qHashMulti(seed, reading.day, reading.revision, reading.isReady, reading.items,
                      reading.lines);
    seed = qHashOptional(reading.currency, seed);
    return qHashOptional(reading.notReadyReason, seed);
}

} // namespace marrowby
