#pragma once

#include "domain/Instant.h"
#include "review/model/ReviewTimelineItem.h"

#include <QList>
#include <QLocale>
#include <QRectF>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <functional>
#include <optional>

namespace marrowby {

// How far the subject behind a day-strip bar is decided.
enum class DayStripTint { resolved, suggested, needsReview, unassigned, ignored };

// One bar of the day strip: a derived block or a reviewed item.
struct DayStripSegment {
    QUuid id;
    Instant start;
    Instant end;
    DayStripTint tint = DayStripTint::resolved;

    // Unresolved work still needs a decision: conflicting rules or no assignment at all.
    bool isUnresolved() const {
        return tint == DayStripTint::needsReview || tint == DayStripTint::unassigned;
    }
    bool operator==(const DayStripSegment&) const = default;
};

// What the day strip draws: the bars in time order, clock labels as fractions of the day's
// range and the spoken summary. Built afresh from the timeline items on every draw.
struct DayStripPresentation {
    struct Tick {
        double position = 0.0; // 0 at the leading edge, 1 at the trailing edge
        QString text;
        // "<text>@<position as shortest double text>", e.g. "09:10@0.0".
        QString id() const;
        bool operator==(const Tick&) const = default;
    };

    QList<DayStripSegment> segments;
    QList<Tick> ticks;
    QString accessibilityValue;

    bool operator==(const DayStripPresentation&) const = default;
};

// Builds the strip from the day's timeline items (any order). Clock texts use the review time
// format in `locale` and `timeZone`; the hour ticks are even local hours of that zone. Ranges
// from damaged data (not finite, or longer than two days) get only their end labels.
DayStripPresentation dayStripPresentation(const QList<ReviewTimelineItem>& items,
                                          const QLocale& locale, const QTimeZone& timeZone);

// One clock label as the strip draws it, `left` and `width` along a row of a given width.
struct DayStripLabel {
    QString text;
    double left = 0.0;
    double width = 0.0;
    bool operator==(const DayStripLabel&) const = default;
};

// The labels of a row `width` wide: the two end labels flush with its edges, each hour centred
// on its place. An hour that would come closer than `gap` to a label already placed (either
// end, or the hour before it) is left out, so no two labels ever print over each other, also
// where a daylight-saving change brings two even hours close together.
QList<DayStripLabel> dayStripLabels(const QList<DayStripPresentation::Tick>& ticks, double width,
                                    const std::function<double(const QString&)>& textWidth,
                                    double gap = 6.0);

// Maps instants to horizontal positions: the earliest bar start at 0, the latest bar end at
// the full width.
struct DayStripScale {
    Instant first;
    double span = 1.0; // seconds, at least 1

    // Over the segments; with none, `now` and one second.
    static DayStripScale of(const QList<DayStripSegment>& segments, Instant now);
    double x(Instant instant, double width) const;
};

// One bar laid out in the strip's bar row (16 units high, `width` wide, origin at its top
// leading corner).
struct DayStripBar {
    QUuid id;
    DayStripTint tint = DayStripTint::resolved;
    bool isSelected = false;
    QRectF drawn;     // 14 high when selected, 8 otherwise, centred in the row
    QRectF hitRegion; // the bar's horizontal extent over the whole row
    bool operator==(const DayStripBar&) const = default;
};

// The strip's bar row: every segment in order, at least 2 units wide.
QList<DayStripBar> dayStripBars(const QList<DayStripSegment>& segments, double width,
                                const std::optional<QUuid>& selectedID, Instant now);
// The bar under `point`; where bars overlap the one drawn later wins.
std::optional<QUuid> dayStripBarAt(const QList<DayStripBar>& bars, QPointF point);

} // namespace marrowby
