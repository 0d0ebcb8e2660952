#pragma once

#include "export/document/TimesheetBlockKind.h"
#include "export/document/TimesheetMetrics.h"
#include "export/document/TimesheetPaper.h"
#include "export/document/TimesheetText.h"

#include <QList>
#include <QString>

namespace marrowby {

// A horizontal line from x to x + width at height `top`.
struct TimesheetRule {
    double top = 0;
    double x = 0;
    double width = 0;

    bool operator==(const TimesheetRule&) const = default;
};

inline size_t qHash(const TimesheetRule& r, size_t seed = 0) {
    return qHashMulti(seed, r.top, r.x, r.width);
}

// A record of what was placed where on a page; drawing does not read blocks.
struct TimesheetBlock {
    TimesheetBlockKind kind = TimesheetBlockKind::row;
    int page = 0;
    double top = 0;
    double height = 0;
    QString label;

    bool operator==(const TimesheetBlock&) const = default;
};

inline size_t qHash(const TimesheetBlock& b, size_t seed = 0) {
    return qHashMulti(seed, b.kind, b.page, b.top, b.height, b.label);
}

struct TimesheetPage {
    int number = 0; // from 1
    QList<TimesheetText> texts;
    QList<TimesheetRule> rules;
    QList<TimesheetBlock> blocks;

    bool operator==(const TimesheetPage&) const = default;
};

inline size_t qHash(const TimesheetPage& p, size_t seed = 0) {
    return qHashMulti(seed, p.number, p.texts, p.rules, p.blocks);
}

// The timesheet laid out page by page. Coordinates are PDF points from the page's top-left
// corner, y growing downwards.
struct TimesheetLayout {
    TimesheetPaper paper = TimesheetPaper::a4;
    TimesheetMetrics metrics;
    QList<TimesheetPage> pages;
    QString headerLine; // the running header of pages 2 and on

    bool operator==(const TimesheetLayout&) const = default;
};

inline size_t qHash(const TimesheetLayout& l, size_t seed = 0) {
    return qHashMulti(seed, l.paper, l.metrics, l.pages, l.headerLine);
}

} // namespace marrowby
