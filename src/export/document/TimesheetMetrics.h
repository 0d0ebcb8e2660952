#pragma once

#include <QHash>

namespace marrowby {

using ::qHash;

// The sizes and distances of the timesheet, in PDF points. The defaults are the ones the export
// uses; tests vary them to reach page breaks with few rows.
struct TimesheetMetrics {
    double margin = 48;             // left, right and top; part of the bottom limit
    double titleSize = 22;          // "Timesheet"
    double subtitleSize = 11;       // period and rounding line
    double generatedSize = 9;       // generated line, running header, note
    double sectionHeadingSize = 14; // client and project heading
    double columnHeaderSize = 9;    // column titles
    double rowSize = 10;            // row texts
    double totalSize = 10;          // section and document totals
    double footerSize = 9;          // page footers
    double columnHeaderHeight = 13; // line height and height of the column titles
    double rowLineHeight = 12;      // line height inside a row
    double rowPadding = 2;          // above and below a row's text
    double totalHeight = 18;        // height and line height of a total row
    double titleBlockGap = 10;      // after the generated line
    double sectionGap = 12;         // after each section
    double ruleGap = 8;             // between the last row and the rule above a section total
    double documentTotalGap = 22;   // before the rule of the document total
    double footerSpace = 20;        // kept free above the bottom margin for the footer

    bool operator==(const TimesheetMetrics&) const = default;
};

inline size_t qHash(const TimesheetMetrics& m, size_t seed = 0) {
    seed =
        qHashMulti(seed, m.margin, m.titleSize, m.subtitleSize, m.generatedSize,
                   m.sectionHeadingSize, m.columnHeaderSize, m.rowSize, m.totalSize, m.footerSize);
    return qHashMulti(seed, m.columnHeaderHeight, m.rowLineHeight, m.rowPadding, m.totalHeight,
                      m.titleBlockGap, m.sectionGap, m.ruleGap, m.documentTotalGap, m.footerSpace);
}

} // namespace marrowby
