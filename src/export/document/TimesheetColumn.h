#pragma once

#include "export/document/TimesheetCell.h"

#include <QString>

namespace marrowby {

// One column of the timesheet table (and of the export preview table).
struct TimesheetColumn {
    TimesheetCell cell = TimesheetCell::date;
    QString title;
    double width = 0; // points; 0 marks the flexible column, which takes the remaining width
    TimesheetAlign align = TimesheetAlign::left;
    bool tabular = false; // digits of equal width, so figures line up

    bool isFlexible() const { return width == 0; }

    bool operator==(const TimesheetColumn&) const = default;
};

inline size_t qHash(const TimesheetColumn& c, size_t seed = 0) {
    return qHashMulti(seed, c.cell, c.title, c.width, c.align, c.tabular);
}

} // namespace marrowby
