/*
 * Names the kinds of laid-out timesheet blocks, each paired with a raw text, and the raw texts are
 * listed in the same order as the enumerators.
 */
#pragma once

#include "domain/RawEnum.h"

namespace marrowby {

// What a layout block holds.
enum class TimesheetBlockKind {
    title,
    subtitle,
    generated,
    runningHeader,
    sectionHeading,
    columnHeader,
    row,
    sectionTotal,
    documentTotal,
    note,
    footer,
};
MARROWBY_RAW_TEXTS(TimesheetBlockKind, "title", "subtitle", "generated", "runningHeader",
                   "sectionHeading", "columnHeader", "row", "sectionTotal", "documentTotal", "note",
                   "footer")

} // namespace marrowby
