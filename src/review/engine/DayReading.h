#pragma once

#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ExportSnapshot.h"
#include "billing/ProjectBillingOverrides.h"
#include "domain/ActivitySegment.h"
#include "domain/AttributionRule.h"
#include "domain/Client.h"
#include "domain/DateInterval.h"
#include "domain/ExclusionRule.h"
#include "domain/LocalDay.h"
#include "domain/Project.h"
#include "domain/ReviewedDayApproval.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/SegmentReview.h"
#include "domain/WorkBlock.h"
#include "review/engine/InterruptionStitching.h"
#include "review/engine/ReviewedDayReading.h"
#include "review/engine/WorkBlockBuilder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace marrowby {

// Which days' revisions a reading computes. The revision is the costliest part of reading a
// busy day, and a caller that never looks at it needs it only where the reading itself compares
// it: against a stored approval (readiness) and against an export of the day (its export
// status).
enum class DayRevisionNeed {
    everyDay,
    // Days with neither a stored approval nor a covering export snapshot get an empty revision.
    comparedDaysOnly,
};

// What a day reading reads, as loaded from the store. Callers that need no money leave the
// billing fields empty and the snapshots out; the clients screen passes no segments and no
// rules, so its readings carry reviewed lines only.
struct DayReadingInputs {
    QList<LocalDay> days; // no two with the same key text
    // At least the period the days cover; a segment across midnight belongs to both days.
    QList<ActivitySegment> segments;
    QHash<QUuid, SegmentReview> reviews;
    QList<ReviewedWorkItem> reviewedItems;         // at least the period the days cover
    QHash<QString, ReviewedDayApproval> approvals; // by day key text
    QList<AttributionRule> attributionRules;       // in any order
    QList<ExclusionRule> exclusionRules;           // in any order
    QList<Client> clients;                         // archived ones included
    QList<Project> projects;                       // archived ones included
    QHash<QUuid, ClientBillingDefaults> clientBilling;
    QHash<QUuid, ProjectBillingOverrides> projectBilling;
    BillingSettings billingSettings;
    QList<ExportSnapshot> exportSnapshots; // newest first, as the billing store gives them
    DayRevisionNeed revisions = DayRevisionNeed::everyDay;
};

struct DayReadingResult {
    // One reading per day with at least one overlapping segment or one reviewed item, by day
    // start.
    QList<ReviewedDayReading> readings;
    // For each read day some snapshot covers, the first covering snapshot in the given order
    // (with the store's order, the day's latest export), by day key text.
    QHash<QString, ExportSnapshot> latestExportByDay;

    bool operator==(const DayReadingResult&) const = default;
};

// The readings without their reviewed items (and the items' source slices), for callers that
// keep only the lines, totals and readiness of many days.
DayReadingResult withoutItems(DayReadingResult result);

// The readings of the given days. Pure: the rule orders, the names and the block builder are
// made once per call, and each day filters the full segment and item lists. Days the calendar
// cannot end, and days without segments or reviewed items, get no reading.
//
// `ownBundleIdentifier` is this program's own application identifier, which interruption
// stitching treats as an interruption; tests pass nothing to treat it as ordinary work.
DayReadingResult
dayReading(const DayReadingInputs& inputs, const CalendarContext& calendar,
           std::optional<QString> ownBundleIdentifier = marrowby::ownBundleIdentifier());

// The readings of a run of consecutive days of `inputs.days`, from the segments read for
// those days alone (at least every segment overlapping them). They equal the readings these days
// get from one call over the whole period, so a caller can read a long period a stretch at a
// time and never hold all of its segments at once. Appending the results of consecutive
// stretches in order gives the whole period's result. With `memo`, the rules' decisions made for
// earlier stretches are looked up there instead of made again (the memo starts afresh for other
// rules, clients or projects).
DayReadingResult
dayReadingOfStretch(const DayReadingInputs& inputs, QList<LocalDay> days,
                    QList<ActivitySegment> segments, const CalendarContext& calendar,
                    std::optional<QString> ownBundleIdentifier = marrowby::ownBundleIdentifier(),
                    WorkBlockBuilder::RuleMemo* memo = nullptr);

// From the earliest day's start to the end of the latest day in the calendar's zone; nothing
// without days or when the calendar cannot end the latest day.
std::optional<DateInterval> periodOfDays(const QList<LocalDay>& days,
                                         const CalendarContext& calendar);

// The interval a store read of reviewed items (those overlapping it, strictly) must cover so that
// it holds every item dayReadingOfStretch keeps for `days` and `segments`: from the earliest
// day's start to the end of the latest, widened to the segments' span and by a second on each
// side, so an item that only touches a segment is read too. Nothing without days or when the
// calendar cannot end the latest day.
std::optional<DateInterval> reviewedItemsIntervalOfStretch(const QList<LocalDay>& days,
                                                           const QList<ActivitySegment>& segments,
                                                           const CalendarContext& calendar);
// The same from the segments' span (see segmentSpan), for a caller that needs the span too:
// walking a stretch's thousands of segments once instead of twice.
std::optional<DateInterval>
reviewedItemsIntervalOfStretch(const QList<LocalDay>& days,
                               const std::optional<DateInterval>& segmentSpan,
                               const CalendarContext& calendar);

// From the earliest start to the latest end of the segments; nothing without segments.
std::optional<DateInterval> segmentSpan(const QList<ActivitySegment>& segments);

// How many days of activity a reader of a long period reads and hands to dayReadingOfStretch at
// once. A busy day holds a couple of thousand segments (a few hundred KB with their engine work),
// and a reader may hold a stretch in the engine while the store reads the next: two days at a
// time keep that to a few MB, and more days per read save nothing measurable.
inline constexpr qsizetype kDaysPerActivityRead = 2;

// Adds a later stretch's readings to `result`.
void appendDayReadings(DayReadingResult& result, DayReadingResult stretch);

// The line of an included reviewed item: billed under the first rounding set by its project,
// its client or the settings, priced when billable, a rate is found and a currency is set.
ReviewedDayLine reviewedLine(const ReviewedWorkItem& item, const QHash<QUuid, QString>& clientNames,
                             const QHash<QUuid, QString>& projectNames,
                             const QHash<QUuid, ClientBillingDefaults>& clientBilling,
                             const QHash<QUuid, ProjectBillingOverrides>& projectBilling,
                             const BillingSettings& settings);

// The line of a derived block not set aside: billed as tracked, never priced.
ReviewedDayLine blockLine(const WorkBlock& block, const QHash<QUuid, QString>& clientNames,
                          const QHash<QUuid, QString>& projectNames);

} // namespace marrowby
