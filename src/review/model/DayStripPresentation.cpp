/*
 * Turns the day's timeline items into what the day strip draws, and answers which bar lies under a
 * point. dayStripPresentation keeps reviewed items and blocks as tinted segments sorted by start
 * and then identifier text. It takes the overall time range from every item and derives from it
 * the clock ticks and a spoken count of unresolved segments. dayStripLabels then places the tick
 * texts along a row, dropping those that would collide. DayStripScale maps instants to x positions
 * over the segments' own span; dayStripBars lays out one bar per segment with it, and
 * dayStripBarAt searches those bars from the last back.
 */
#include "review/model/DayStripPresentation.h"

#include "domain/TextFormats.h"
#include "review/model/ReviewTextFormatting.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace marrowby {

namespace {

// Labels past this fraction would run into the end label.
constexpr double kLastHourTickPosition = 0.92;
// A day lasts at most 25 hours; a longer range comes from damaged data and would only crowd
// the strip with labels (and cost a step per hour).
constexpr double kLongestTickedSpan = 48.0 * 3600.0;

// Bar row geometry in layout units: each bar is centred vertically in the row, so an 8-high bar
// sits at y 4 and a selected 14-high bar at y 1. The minimum width keeps a zero-length segment
// visible and hittable.
constexpr double kRowHeight = 16.0;
constexpr double kBarHeight = 8.0;
constexpr double kSelectedBarHeight = 14.0;
constexpr double kMinimumBarWidth = 2.0;

// Only called for reviewed and block items: a reviewed item is tinted by its disposition alone,
// and any other item is read through its work block.
DayStripTint tintOf(const ReviewTimelineItem& item) {
    if (const ReviewedWorkItem* reviewed = item.reviewedItem())
        return reviewed->disposition() == ReviewedItemDisposition::ignored ? DayStripTint::ignored
                                                                           : DayStripTint::resolved;
    switch (item.workBlock()->resolution()) {
    case WorkBlock::Resolution::ignored:
        return DayStripTint::ignored;
    case WorkBlock::Resolution::assignedInReview:
        return DayStripTint::resolved;
    case WorkBlock::Resolution::unassigned:
        return DayStripTint::unassigned;
    case WorkBlock::Resolution::needsReview:
        return DayStripTint::needsReview;
    case WorkBlock::Resolution::suggested:
        break;
    }
    // Reached for suggested and for any value outside the listed cases, so every path returns a
    // tint.
    return DayStripTint::suggested;
}

// The local hour of `instant` in `zone`; none when the zone cannot place it.
std::optional<int> localHour(Instant instant, const QTimeZone& zone) {
    const QDateTime local = instant.toDateTime().toTimeZone(zone);
    if (!local.isValid())
        return std::nullopt;
    return local.time().hour();
}

// The first instant of the local hour holding `instant`: the minutes and seconds on the clock
// taken away, which also holds in a repeated hour and in zones offset by half hours.
Instant startOfLocalHour(Instant instant, const QTimeZone& zone) {
    const QDateTime local = instant.toDateTime().toTimeZone(zone);
    if (!local.isValid())
        return instant;
    const QTime time = local.time();
    // The sub-second part is taken away too, since QTime seconds are whole. For example,
    // 10:37:12.4 local goes back 37·60 + 12 + 0.4 = 2232.4 seconds, to 10:00:00.
    const double fraction =
        instant.secondsSinceReferenceDate - std::floor(instant.secondsSinceReferenceDate);
    return instant - (time.minute() * 60.0 + time.second() + fraction);
}

QList<DayStripPresentation::Tick> ticksOver(Instant rangeStart, Instant rangeEnd,
                                            const ReviewTimeFormat& format, const QTimeZone& zone) {
    const double span = rangeEnd - rangeStart;
    // The start label sits at 0 and the end label at 1 even when the range is too long for hour
    // ticks.
    QList<DayStripPresentation::Tick> ticks{{0.0, format.format(rangeStart)}};
    if (span <= kLongestTickedSpan) {
        // Steps in real hours, not in clock readings, so a repeated hour gives two cursors and a
        // skipped hour gives none. An odd hour is skipped, and so is an hour at or before the
        // start, so the start label is never doubled. For 09:10–17:40 (510 minutes) this gives
        // 10:00, 12:00, 14:00 and 16:00, the last at 410/510 ≈ 0.80.
        for (Instant cursor = startOfLocalHour(rangeStart, zone); cursor <= rangeEnd;
             cursor = cursor + 3600.0) {
            const std::optional<int> hour = localHour(cursor, zone);
            if (!hour || *hour % 2 != 0 || cursor <= rangeStart)
                continue;
            const double position = std::clamp((cursor - rangeStart) / span, 0.0, 1.0);
            // For 08:00–18:30, 18:00 would fall at 600/630 ≈ 0.95 and is dropped.
            if (position < kLastHourTickPosition)
                ticks << DayStripPresentation::Tick{position, format.format(cursor)};
        }
    }
    ticks << DayStripPresentation::Tick{1.0, format.format(rangeEnd)};
    return ticks;
}

// Counts only needsReview and unassigned segments and names the earliest start among them, for
// example "2 unresolved blocks, first at " followed by that start's formatted time.
QString spokenSummary(const QList<DayStripSegment>& segments, const ReviewTimeFormat& format) {
    int count = 0;
    std::optional<Instant> first;
    for (const DayStripSegment& segment : segments) {
        if (!segment.isUnresolved())
            continue;
        ++count;
        if (!first || segment.start < *first)
            first = segment.start;
    }
    if (count == 0)
        return QStringLiteral("No unresolved blocks");
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" unresolved block")
                       : QStringLiteral(" unresolved blocks")) +
           QStringLiteral(", first at ") + format.format(*first);
}

} // namespace

// Text and position together keep two ticks with the same text apart, as in a repeated hour.
QString DayStripPresentation::Tick::id() const {
    return text + QLatin1Char('@') + doubleText(position);
}

DayStripPresentation dayStripPresentation(const QList<ReviewTimelineItem>& items,
                                          const QLocale& locale, const QTimeZone& timeZone) {
    DayStripPresentation presentation;
    std::optional<Instant> rangeStart;
    std::optional<Instant> rangeEnd;
    // The range covers every item, including kinds not drawn as segments, so the ticks can reach
    // past the bars.
    for (const ReviewTimelineItem& item : items) {
        if (!rangeStart || item.start() < *rangeStart)
            rangeStart = item.start();
        if (!rangeEnd || item.end() > *rangeEnd)
            rangeEnd = item.end();
        if (item.kind() == ReviewTimelineItem::Kind::reviewed ||
            item.kind() == ReviewTimelineItem::Kind::block)
            presentation.segments << DayStripSegment{item.id(), item.start(), item.end(),
                                                     tintOf(item)};
    }
    // Equal starts are ordered by identifier text, so the order does not depend on the items'
    // order; dayStripBarAt lets the later of overlapping bars win.
    std::stable_sort(presentation.segments.begin(), presentation.segments.end(),
                     [](const DayStripSegment& a, const DayStripSegment& b) {
                         if (a.start != b.start)
                             return a.start < b.start;
                         return uuidTextLess(a.id, b.id);
                     });
    // Also catches ranges whose bounds are not numbers at all.
    if (!rangeStart || !(*rangeEnd > *rangeStart)) {
        // A range whose end equals its start lands here too, so zero-length segments can exist
        // without any ticks.
        presentation.accessibilityValue = QStringLiteral("Nothing recorded");
        return presentation;
    }
    const ReviewTimeFormat format = reviewTimeFormat(locale, timeZone);
    // An infinite difference leaves the ticks empty, while the summary is still spoken.
    if (std::isfinite(*rangeEnd - *rangeStart))
        presentation.ticks = ticksOver(*rangeStart, *rangeEnd, format, timeZone);
    presentation.accessibilityValue = spokenSummary(presentation.segments, format);
    return presentation;
}

// The end labels are measured first so that hour labels fill only the space between them. Hours go
// left to right, and `free` moves past each placed label plus `gap`. For width 300, gap 6 and end
// labels 40 wide, hours may span 46 to 254; an hour at 0.5 that is 30 wide sits at 135, and `free`
// becomes 171.
QList<DayStripLabel> dayStripLabels(const QList<DayStripPresentation::Tick>& ticks, double width,
                                    const std::function<double(const QString&)>& textWidth,
                                    double gap) {
    if (ticks.isEmpty())
        return {};
    const DayStripPresentation::Tick& first = ticks.first();
    const DayStripPresentation::Tick& last = ticks.last();
    const DayStripLabel leading{first.text, 0.0, textWidth(first.text)};
    const double lastWidth = textWidth(last.text);
    const DayStripLabel trailing{last.text, width - lastWidth, lastWidth};
    QList<DayStripLabel> labels{leading};
    double free = leading.left + leading.width + gap;
    const double end = trailing.left - gap;
    for (qsizetype index = 1; index + 1 < ticks.size(); ++index) {
        const double labelWidth = textWidth(ticks[index].text);
        const DayStripLabel hour{ticks[index].text, ticks[index].position * width - labelWidth / 2,
                                 labelWidth};
        if (hour.left < free || hour.left + hour.width > end)
            continue;
        labels << hour;
        free = hour.left + hour.width + gap;
    }
    // A single tick is both first and last, so it gets only the leading label.
    if (ticks.size() > 1)
        labels << trailing;
    return labels;
}

// The first segment's start is the origin, which is the earliest only when the list is in the
// start order dayStripPresentation sorts it into. The span is raised to at least one second so
// that x never divides by zero, and a non-finite span falls back to one second.
DayStripScale DayStripScale::of(const QList<DayStripSegment>& segments, Instant now) {
    if (segments.isEmpty())
        return {now, 1.0};
    const Instant first = segments.first().start;
    Instant last = first;
    for (const DayStripSegment& segment : segments)
        last = std::max(last, segment.end);
    const double span = last - first;
    return {first, std::isfinite(span) ? std::max(span, 1.0) : 1.0};
}

double DayStripScale::x(Instant instant, double width) const {
    // With first at 09:00, a span of 3600 and width 360, 09:30 maps to 180; a non-finite result
    // maps to 0.
    const double x = width * (instant - first) / span;
    return std::isfinite(x) ? x : 0.0;
}

QList<DayStripBar> dayStripBars(const QList<DayStripSegment>& segments, double width,
                                const std::optional<QUuid>& selectedID, Instant now) {
    const DayStripScale scale = DayStripScale::of(segments, now);
    QList<DayStripBar> bars;
    bars.reserve(segments.size());
    for (const DayStripSegment& segment : segments) {
        const double x = scale.x(segment.start, width);
        const double barWidth = std::max(kMinimumBarWidth, scale.x(segment.end, width) - x);
        const bool selected = selectedID && *selectedID == segment.id;
        const double height = selected ? kSelectedBarHeight : kBarHeight;
        // The hit region covers the full row height, so a thin bar is hit anywhere above or below
        // its drawn part.
        bars << DayStripBar{segment.id, segment.tint, selected,
                            QRectF(x, (kRowHeight - height) / 2, barWidth, height),
                            QRectF(x, 0, barWidth, kRowHeight)};
    }
    return bars;
}

std::optional<QUuid> dayStripBarAt(const QList<DayStripBar>& bars, QPointF point) {
    // Searches from the end, so the bar drawn last wins where bars overlap.
    for (auto bar = bars.crbegin(); bar != bars.crend(); ++bar) {
        const QRectF& region = bar->hitRegion;
        // Edges count on both sides, so a 2-unit bar is hit over its whole drawn width.
        if (point.x() >= region.left() && point.x() <= region.right() &&
            point.y() >= region.top() && point.y() <= region.bottom())
            return bar->id;
    }
    return std::nullopt;
}

} // namespace marrowby
