#pragma once

#include "domain/RawEnum.h"

#include <QList>
#include <QString>

namespace marrowby {

enum class TimesheetWeight { regular, semibold };
MARROWBY_RAW_TEXTS(TimesheetWeight, "regular", "semibold")

// The dark text colour, or the grey one for secondary texts.
enum class TimesheetInk { ink, secondary };
MARROWBY_RAW_TEXTS(TimesheetInk, "ink", "secondary")

// One line of a laid-out text.
struct TimesheetTextLine {
    QString string;
    double x = 0;        // left edge of the string
    double boxWidth = 0; // width of the column or area the line belongs to

    bool operator==(const TimesheetTextLine&) const = default;
};

inline size_t qHash(const TimesheetTextLine& l, size_t seed = 0) {
    return qHashMulti(seed, l.string, l.x, l.boxWidth);
}

// A text placed on a page: its lines one line height apart from `top` down.
struct TimesheetText {
    QList<TimesheetTextLine> lines;
    double size = 0; // font size in points
    TimesheetWeight weight = TimesheetWeight::regular;
    TimesheetInk ink = TimesheetInk::ink;
    bool tabular = false;
    double top = 0; // top of the first line's box
    double lineHeight = 0;

    bool operator==(const TimesheetText&) const = default;
};

inline size_t qHash(const TimesheetText& t, size_t seed = 0) {
    return qHashMulti(seed, t.lines, t.size, t.weight, t.ink, t.tabular, t.top, t.lineHeight);
}

} // namespace marrowby
