#include "review/engine/DayReading.h"

#include "billing/BilledTime.h"
#include "domain/AssignmentDirectory.h"
#include "domain/DateInterval.h"
#include "review/engine/AttributionEngine.h"
#include "review/engine/ExclusionEngine.h"
#include "review/engine/ReadyToBillEligibility.h"
#include "review/engine/ReviewedItemsFromBlocks.h"
#include "review/engine/WorkBlockBuilder.h"

#include <QDateTime>
#include <algorithm>
#include <limits>
#include <numeric>

namespace marrowby {

namespace {

// The start of the calendar day after the one holding `dayStart`, in the calendar's zone;
// nothing when the calendar cannot form it.
std::optional<Instant> dayEnd(Instant dayStart, const CalendarContext& calendar) {
    const QDate date = calendar.date(dayStart);
    if (!date.isValid())
        return std::nullopt;
    const QDateTime next = date.addDays(1).startOfDay(calendar.timeZone());
    if (!next.isValid())
        return std::nullopt;
    return Instant::fromDateTime(next);
}

// Identifier to name; the first entry of a repeated identifier keeps its slot.
template <typename Entry> QHash<QUuid, QString> namesByID(const QList<Entry>& entries) {
    QHash<QUuid, QString> names;
    names.reserve(entries.size());
    for (const Entry& entry : entries) {
        if (!names.contains(entry.id))
            names.insert(entry.id, entry.name);
    }
    return names;
}

std::optional<QString> nameOf(const QHash<QUuid, QString>& names, const QUuid& id) {
    const auto found = names.constFind(id);
    if (found == names.constEnd())
        return std::nullopt;
    return *found;
}

// The segments by start, for finding each day's own: every segment that overlaps a day starts
// before the day ends and no earlier than the longest segment's length before the day starts
// (give or take a second, so rounding in the subtraction never cuts one off).
//
// `takeable`, when given, is the list's own storage, which no one else holds: a segment no later
// day can need moves out of it instead of being copied.
class SegmentsByStart {
public:
    SegmentsByStart(const QList<ActivitySegment>& segments, ActivitySegment* takeable)
        : m_segments(segments), m_takeable(takeable) {
        const auto startsEarlier = [&](qsizetype a, qsizetype b) {
            return segments[a].start < segments[b].start;
        };
        m_order.resize(segments.size());
        std::iota(m_order.begin(), m_order.end(), qsizetype(0));
        // The store gives segments by start already.
        if (!std::is_sorted(m_order.cbegin(), m_order.cend(), startsEarlier))
            std::stable_sort(m_order.begin(), m_order.end(), startsEarlier);
        for (const ActivitySegment& segment : segments)
            m_longest = std::max(m_longest, segment.duration());
    }

    // The segments overlapping [start, end), in the order of the full list. Those that end by
    // `laterStart`, where the next day asked for begins, no later day can overlap: with a
    // takeable list they are moved out (only their times are read again, to find other days').
    QList<ActivitySegment> overlapping(Instant start, Instant end, Instant laterStart) const {
        const auto startsBefore = [&](qsizetype index, Instant instant) {
            return m_segments[index].start < instant;
        };
        const auto first = std::lower_bound(m_order.cbegin(), m_order.cend(),
                                            start - m_longest - 1.0, startsBefore);
        const auto last = std::lower_bound(first, m_order.cend(), end, startsBefore);
        QList<qsizetype> found;
        found.reserve(last - first);
        for (auto it = first; it != last; ++it) {
            if (m_segments[*it].end > start)
                found.append(*it);
        }
        // Already in list order when the list came by start, as the store gives it.
        if (!std::is_sorted(found.cbegin(), found.cend()))
            std::sort(found.begin(), found.end());
        QList<ActivitySegment> segments;
        segments.reserve(found.size());
        for (qsizetype index : std::as_const(found)) {
            if (m_takeable && m_segments[index].end <= laterStart)
                segments.append(std::move(m_takeable[index]));
            else
                segments.append(m_segments[index]);
        }
        return segments;
    }

private:
    const QList<ActivitySegment>& m_segments;
    ActivitySegment* m_takeable;
    QList<qsizetype> m_order;
    double m_longest = 0.0;
};

// The items with a source slice overlapping or touching [start, end]: all the reviewed work
// that can cover any part of a segment in that span.
QList<ReviewedWorkItem> itemsCoveringSpan(const QList<ReviewedWorkItem>& items, Instant start,
                                          Instant end) {
    QList<ReviewedWorkItem> covering;
    for (const ReviewedWorkItem& item : items) {
        const auto& slices = item.slices();
        if (std::any_of(slices.cbegin(), slices.cend(), [&](const ReviewedSourceSlice& slice) {
                return slice.start <= end && slice.end >= start;
            }))
            covering.append(item);
    }
    return covering;
}

} // namespace

ReviewedDayLine reviewedLine(const ReviewedWorkItem& item, const QHash<QUuid, QString>& clientNames,
                             const QHash<QUuid, QString>& projectNames,
                             const QHash<QUuid, ClientBillingDefaults>& clientBilling,
                             const QHash<QUuid, ProjectBillingOverrides>& projectBilling,
                             const BillingSettings& settings) {
    const AttributionAssignment& assignment = item.assignment();
    const ResolvedBilling billing =
        resolvedBilling(assignment, clientBilling, projectBilling, settings);
    ReviewedDayLine line;
    line.clientID = assignment.clientID;
    line.projectID = assignment.projectID;
    line.clientName = nameOf(clientNames, assignment.clientID);
    line.projectName = nameOf(projectNames, assignment.projectID);
    line.trackedSeconds = trackedSecondsOf(item.end() - item.start());
    line.billedSeconds = billedSecondsOf(line.trackedSeconds, billing.rounding);
    line.isBillable = assignment.isBillable;
    line.isReviewed = true;
    if (assignment.isBillable && billing.hourlyRate && settings.currency)
        line.amount = billedAmount(*billing.hourlyRate, line.billedSeconds);
    return line;
}

ReviewedDayLine blockLine(const WorkBlock& block, const QHash<QUuid, QString>& clientNames,
                          const QHash<QUuid, QString>& projectNames) {
    ReviewedDayLine line;
    if (const std::optional<AttributionAssignment> assignment = effectiveAssignment(block)) {
        line.clientID = assignment->clientID;
        line.projectID = assignment->projectID;
        line.clientName = nameOf(clientNames, assignment->clientID);
        line.projectName = nameOf(projectNames, assignment->projectID);
        line.isBillable = assignment->isBillable;
    }
    line.trackedSeconds = trackedSecondsOf(block.end - block.start);
    line.billedSeconds = line.trackedSeconds;
    line.isReviewed = false;
    return line;
}

DayReadingResult withoutItems(DayReadingResult result) {
    for (ReviewedDayReading& reading : result.readings)
        reading.items = {};
    return result;
}

namespace {

// The readings of `dayReading`; with `takeSegments`, `inputs.segments` is the caller's own to
// give up (used when no one else holds the list).
DayReadingResult readDays(const DayReadingInputs& inputs, QList<ActivitySegment>* takeSegments,
                          const CalendarContext& calendar,
                          std::optional<QString> ownBundleIdentifier,
                          WorkBlockBuilder::RuleMemo* memo) {
    const QHash<QUuid, QString> clientNames = namesByID(inputs.clients);
    const QHash<QUuid, QString> projectNames = namesByID(inputs.projects);
    const WorkBlockBuilder builder(
        calendar,
        AttributionEngine(AttributionEngine::precedenceOrder(inputs.attributionRules),
                          AssignmentDirectory(inputs.clients, inputs.projects)),
        ExclusionEngine(ExclusionEngine::precedenceOrder(inputs.exclusionRules)),
        std::move(ownBundleIdentifier));

    QList<LocalDay> days = inputs.days;
    std::stable_sort(days.begin(), days.end(),
                     [](const LocalDay& a, const LocalDay& b) { return a.start < b.start; });

    // Each day is built from its own segments and only the reviewed work that can cover
    // them, not from the whole period's.
    // The days of one reading share the rules' decisions, and so do the readings of one memo.
    std::optional<WorkBlockBuilder::RuleMemo> ownMemo;
    WorkBlockBuilder::RuleMemo& decisions = memo ? *memo : ownMemo.emplace();

    ActivitySegment* const takeable =
        takeSegments && takeSegments->isDetached() ? takeSegments->data() : nullptr;
    const SegmentsByStart segmentsByStart(inputs.segments, takeable);

    DayReadingResult result;
    for (qsizetype at = 0; at < days.size(); ++at) {
        const LocalDay& day = std::as_const(days)[at];
        const std::optional<Instant> end = dayEnd(day.start, calendar);
        if (!end)
            continue;

        // A segment that ends by the next day's start belongs to no later day.
        const Instant laterStart = at + 1 < days.size()
                                       ? days[at + 1].start
                                       : Instant(std::numeric_limits<double>::infinity());
        QList<ActivitySegment> segments = segmentsByStart.overlapping(day.start, *end, laterStart);
        QList<ReviewedWorkItem> items;
        for (const ReviewedWorkItem& item : inputs.reviewedItems) {
            if (item.day().start == day.start &&
                item.day().timeZoneIdentifier == day.timeZoneIdentifier)
                items.append(item);
        }
        if (segments.isEmpty() && items.isEmpty())
            continue;

        const QString key = day.id();
        bool isExported = false;
        for (const ExportSnapshot& snapshot : inputs.exportSnapshots) {
            if (snapshot.coversDay(key)) {
                result.latestExportByDay.insert(key, snapshot);
                isExported = true;
                break;
            }
        }

        QList<WorkBlock> blocks;
        if (!segments.isEmpty()) {
            Instant spanStart = segments.first().start;
            Instant spanEnd = segments.first().end;
            for (const ActivitySegment& segment : segments) {
                spanStart = std::min(spanStart, segment.start);
                spanEnd = std::max(spanEnd, segment.end);
            }
            // The day's own copies: the builder takes them over.
            blocks =
                builder
                    .build(std::move(segments), inputs.reviews,
                           itemsCoveringSpan(inputs.reviewedItems, spanStart, spanEnd), &decisions)
                    .blocks;
        }
        const auto approval = inputs.approvals.constFind(key);
        const bool isApproved = approval != inputs.approvals.constEnd();
        const ReviewedDayRevision revision =
            inputs.revisions == DayRevisionNeed::everyDay || isApproved || isExported
                ? dayRevision(items, blocks)
                : ReviewedDayRevision{};
        const bool isReady = isApproved && approval->revision.value == revision.value;

        // Sized once: a long period's readings keep their lines.
        QList<ReviewedDayLine> lines;
        lines.reserve(std::count_if(items.cbegin(), items.cend(),
                                    [](const ReviewedWorkItem& item) {
                                        return item.disposition() ==
                                               ReviewedItemDisposition::included;
                                    }) +
                      std::count_if(blocks.cbegin(), blocks.cend(), [](const WorkBlock& block) {
                          return !block.review.isIgnored;
                      }));
        for (const ReviewedWorkItem& item : std::as_const(items)) {
            if (item.disposition() != ReviewedItemDisposition::included)
                continue;
            lines.append(reviewedLine(item, clientNames, projectNames, inputs.clientBilling,
                                      inputs.projectBilling, inputs.billingSettings));
        }
        for (const WorkBlock& block : blocks) {
            if (!block.review.isIgnored)
                lines.append(blockLine(block, clientNames, projectNames));
        }

        std::optional<QString> reason;
        if (!isReady)
            reason =
                ReadyToBillEligibility::reasonText(ReadyToBillEligibility::evaluate(blocks, items));

        result.readings.append(ReviewedDayReading{day, revision, isReady, std::move(items),
                                                  std::move(lines), inputs.billingSettings.currency,
                                                  std::move(reason)});
    }
    return result;
}

} // namespace

DayReadingResult dayReading(const DayReadingInputs& inputs, const CalendarContext& calendar,
                            std::optional<QString> ownBundleIdentifier) {
    return readDays(inputs, nullptr, calendar, std::move(ownBundleIdentifier), nullptr);
}

DayReadingResult dayReadingOfStretch(const DayReadingInputs& inputs, QList<LocalDay> days,
                                     QList<ActivitySegment> segments,
                                     const CalendarContext& calendar,
                                     std::optional<QString> ownBundleIdentifier,
                                     WorkBlockBuilder::RuleMemo* memo) {
    DayReadingInputs stretch = inputs; // the lists and maps are shared, not copied
    // Only the reviewed work the stretch's days can use: the days' own items, and the items
    // whose slices reach the stretch's segments (which may belong to a neighbouring day). The
    // order of the whole list is kept.
    stretch.reviewedItems.clear();
    std::optional<DateInterval> span;
    for (const ActivitySegment& segment : std::as_const(segments)) {
        if (!span)
            span = DateInterval{segment.start, segment.end};
        span->start = std::min(span->start, segment.start);
        span->end = std::max(span->end, segment.end);
    }
    for (const ReviewedWorkItem& item : inputs.reviewedItems) {
        const bool ownDay = std::any_of(days.cbegin(), days.cend(), [&](const LocalDay& day) {
            return item.day().start == day.start &&
                   item.day().timeZoneIdentifier == day.timeZoneIdentifier;
        });
        const bool reachesSegments =
            span && std::any_of(item.slices().cbegin(), item.slices().cend(),
                                [&](const ReviewedSourceSlice& slice) {
                                    return slice.start <= span->end && slice.end >= span->start;
                                });
        if (ownDay || reachesSegments)
            stretch.reviewedItems.append(item);
    }
    stretch.days = std::move(days);
    stretch.segments = std::move(segments);
    return readDays(stretch, &stretch.segments, calendar, std::move(ownBundleIdentifier), memo);
}

std::optional<DateInterval> periodOfDays(const QList<LocalDay>& days,
                                         const CalendarContext& calendar) {
    if (days.isEmpty())
        return std::nullopt;
    Instant first = days.first().start;
    Instant last = days.first().start;
    for (const LocalDay& day : days) {
        first = std::min(first, day.start);
        last = std::max(last, day.start);
    }
    const std::optional<Instant> end = dayEnd(last, calendar);
    if (!end)
        return std::nullopt;
    return DateInterval{first, *end};
}

std::optional<DateInterval> reviewedItemsIntervalOfStretch(const QList<LocalDay>& days,
                                                           const QList<ActivitySegment>& segments,
                                                           const CalendarContext& calendar) {
    return reviewedItemsIntervalOfStretch(days, segmentSpan(segments), calendar);
}

std::optional<DateInterval>
reviewedItemsIntervalOfStretch(const QList<LocalDay>& days,
                               const std::optional<DateInterval>& segmentSpan,
                               const CalendarContext& calendar) {
    std::optional<DateInterval> period = periodOfDays(days, calendar);
    if (!period)
        return std::nullopt;
    const DateInterval interval = segmentSpan ? spanning(*period, *segmentSpan) : *period;
    return DateInterval{interval.start - 1.0, interval.end + 1.0};
}

std::optional<DateInterval> segmentSpan(const QList<ActivitySegment>& segments) {
    if (segments.isEmpty())
        return std::nullopt;
    DateInterval span{segments.first().start, segments.first().end};
    for (const ActivitySegment& segment : segments) {
        span.start = std::min(span.start, segment.start);
        span.end = std::max(span.end, segment.end);
    }
    return span;
}

void appendDayReadings(DayReadingResult& result, DayReadingResult stretch) {
    result.readings.append(std::move(stretch.readings));
    result.latestExportByDay.insert(std::move(stretch.latestExportByDay));
}

} // namespace marrowby
