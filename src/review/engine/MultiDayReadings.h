#pragma once

#include "billing/BillingCurrency.h"
#include "domain/LocalDay.h"
#include "review/engine/ReviewedDayLine.h"
#include "review/engine/ReviewedDayReading.h"
#include "review/engine/ReviewedWorkTotals.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace marrowby {

// The days from the earlier of `a` and `b` to the later, both included, one per calendar day,
// each in the calendar's current zone. The earlier day's start is kept as given; every
// following day starts at the calendar's start of day. Ends early only when the calendar
// cannot add a day.
QList<LocalDay> localDaysBetween(const LocalDay& a, const LocalDay& b,
                                 const CalendarContext& calendar);

// The totals of `lines`. Every line adds its seconds; only billable reviewed lines count for
// money, and the total amount needs a currency and every such line priced.
ReviewedWorkTotals workTotals(const QList<ReviewedDayLine>& lines,
                              const std::optional<BillingCurrency>& currency);

// The totals of the reading's lines of the client and project, under the reading's currency.
// An absent filter keeps every line; a line without an identifier fails a present filter.
ReviewedWorkTotals combineDayLines(const ReviewedDayReading& reading,
                                   const std::optional<QUuid>& clientFilter,
                                   const std::optional<QUuid>& projectFilter);

// Lines of one day that no totals tell apart, as one: same client and project (identifiers
// and names), billability, review and whether priced. Their seconds and amounts are summed
// (exactly, so every total of them is the same) and their number kept.
struct MergedDayLine {
    ReviewedDayLine line;
    int lineCount = 0;

    bool operator==(const MergedDayLine&) const = default;
};

// The day's lines merged, in the order of each merged line's first line.
QList<MergedDayLine> mergedDayLines(const QList<ReviewedDayLine>& lines);

// combineDayLines of merged lines, under `currency`.
ReviewedWorkTotals combineDayLines(const QList<MergedDayLine>& lines,
                                   const std::optional<BillingCurrency>& currency,
                                   const std::optional<QUuid>& clientFilter,
                                   const std::optional<QUuid>& projectFilter);

// The readings by their day key text; of two readings with one key, the first is kept.
QHash<QString, ReviewedDayReading> readingsByDayKey(const QList<ReviewedDayReading>& readings);

} // namespace marrowby
