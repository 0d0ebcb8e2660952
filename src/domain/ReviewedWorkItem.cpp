/*
 * Builds reviewed items only through a validating constructor. It checks the item in the order of
 * ReviewedItemProblem and throws the first failing case as a plain enum value. It also sorts the
 * slices and stores them in that order, so every kept item has sorted slices that exactly tile its
 * interval. revised() builds its result through the same constructor, so each edit is checked
 * again against the calendar passed at that moment.
 */
#include "domain/ReviewedWorkItem.h"

#include "domain/CaptureText.h"
#include "domain/EditRefusal.h"
#include "domain/TextFormats.h"
#include "domain/TimedOrder.h"

#include <algorithm>

namespace marrowby {

bool sliceOrderLess(const ReviewedSourceSlice& a, const ReviewedSourceSlice& b) {
    return timedOrderLess(a.start, a.end, a.segmentID, b.start, b.end, b.segmentID);
}

QString problemName(ReviewedItemProblem problem) {
    switch (problem) {
    case ReviewedItemProblem::emptyInterval:
        return QStringLiteral("emptyInterval");
    case ReviewedItemProblem::crossesLocalDay:
        return QStringLiteral("crossesLocalDay");
    case ReviewedItemProblem::manualItemHasSlices:
        return QStringLiteral("manualItemHasSlices");
    case ReviewedItemProblem::observedItemHasNoSlices:
        return QStringLiteral("observedItemHasNoSlices");
    case ReviewedItemProblem::sliceNotPositive:
        return QStringLiteral("sliceNotPositive");
    case ReviewedItemProblem::sliceOutsideItem:
        return QStringLiteral("sliceOutsideItem");
    case ReviewedItemProblem::slicesNotContiguous:
        return QStringLiteral("slicesNotContiguous");
    }
    // Reached only for a value outside the enumeration; it gives an empty name.
    return {};
}

namespace {

// The start of the calendar day after the one holding `dayStart`; nothing when the calendar
// cannot form that day.
std::optional<Instant> startOfNextDay(Instant dayStart, const CalendarContext& calendar) {
    // Each step below can fail. The constructor reports any failure here as crossesLocalDay.
    const QTimeZone zone = calendar.timeZone();
    if (!zone.isValid())
        return std::nullopt;
    const QDate date = calendar.date(dayStart);
    if (!date.isValid())
        return std::nullopt;
    // The next day comes from date arithmetic, so across a daylight-saving change it starts 23 or
    // 25 hours later.
    const QDateTime next = date.addDays(1).startOfDay(zone);
    if (!next.isValid())
        return std::nullopt;
    return Instant::fromDateTime(next);
}

} // namespace

ReviewedWorkItem::ReviewedWorkItem(QUuid id, LocalDay day, Instant start, Instant end,
                                   ReviewedItemOrigin origin, AttributionAssignment assignment,
                                   std::optional<QString> description,
                                   QList<ReviewedSourceSlice> slices,
                                   ReviewedItemDisposition disposition,
                                   const CalendarContext& calendar) {
    // Written with ! around >, so a NaN bound also fails, since any comparison with NaN is false.
    if (!(end > start))
        throw ReviewedItemProblem::emptyInterval;
    const std::optional<Instant> nextDayStart = startOfNextDay(day.start, calendar);
    if (!nextDayStart)
        throw ReviewedItemProblem::crossesLocalDay;
    // A start exactly at the day's first instant is allowed.
    if (start < day.start)
        throw ReviewedItemProblem::crossesLocalDay;
    // An item may end exactly at the next midnight, but not a millisecond later.
    if (!((end - 0.001) < *nextDayStart))
        throw ReviewedItemProblem::crossesLocalDay;

    // Sorting first makes the order in which callers pass slices irrelevant. The stable sort keeps
    // equal slices in their given order.
    std::stable_sort(slices.begin(), slices.end(), sliceOrderLess);
    if (origin == ReviewedItemOrigin::manual) {
        if (!slices.isEmpty())
            throw ReviewedItemProblem::manualItemHasSlices;
    } else {
        if (slices.isEmpty())
            throw ReviewedItemProblem::observedItemHasNoSlices;
        for (const ReviewedSourceSlice& slice : std::as_const(slices)) {
            if (!(slice.end > slice.start))
                throw ReviewedItemProblem::sliceNotPositive;
        }
        // With the first-and-last checks and the contiguity loop, the slices cover the item
        // exactly. Example: item 100–400 with slices 100–250 and 250–400 passes. With 100–250 and
        // 260–400 it throws slicesNotContiguous, and overlapping slices such as 100–300 and
        // 250–400 fail the same way.
        if (slices.first().start != start)
            throw ReviewedItemProblem::sliceOutsideItem;
        if (slices.last().end != end)
            throw ReviewedItemProblem::sliceOutsideItem;
        for (qsizetype i = 1; i < slices.size(); ++i) {
            if (slices[i - 1].end != slices[i].start)
                throw ReviewedItemProblem::slicesNotContiguous;
        }
    }

    // The members are set only after every check has passed.
    m_id = id;
    m_day = std::move(day);
    m_start = start;
    m_end = end;
    m_origin = origin;
    m_assignment = assignment;
    m_description = normalizedContextText(description);
    m_slices = std::move(slices);
    m_disposition = disposition;
}

// An absent argument keeps the current value, and an empty description edit keeps the current
// text.
ReviewedWorkItem ReviewedWorkItem::revised(const std::optional<AttributionAssignment>& assignment,
                                           const DescriptionEdit& description,
                                           std::optional<ReviewedItemDisposition> disposition,
                                           const CalendarContext& calendar) const {
    // Only the business fields are frozen. The disposition may still change, so the item can be
    // restored.
    if (m_disposition == ReviewedItemDisposition::ignored) {
        // Set-aside work is read-only in business terms, so that restoring it brings back
        // exactly what was set aside. The new description is compared as passed.
        if (assignment && *assignment != m_assignment)
            throw ReviewedEditProblem::of(ReviewedEditProblem::Kind::ignoredItemIsBusinessReadOnly);
        if (description && *description != m_description)
            throw ReviewedEditProblem::of(ReviewedEditProblem::Kind::ignoredItemIsBusinessReadOnly);
    }
    // Because this goes back through the constructor with the current calendar, an edit can throw
    // crossesLocalDay if that calendar now places the item's day differently.
    return ReviewedWorkItem(m_id, m_day, m_start, m_end, m_origin,
                            assignment.value_or(m_assignment),
                            description ? *description : m_description, m_slices,
                            disposition.value_or(m_disposition), calendar);
}

size_t qHash(const ReviewedWorkItem& item, size_t seed) {
    // Every field that == compares goes into the hash, so equal items hash equally.
    seed = qHashMulti(seed, item.id(), item.day(), item.start(), item.end(), item.origin(),
                      item.assignment());
    seed = qHashOptional(item.description(), seed);
    return qHashMulti(seed, item.slices(), item.disposition());
}

} // namespace marrowby
