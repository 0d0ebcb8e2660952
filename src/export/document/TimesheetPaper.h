#pragma once

#include "domain/RawEnum.h"

#include <QLocale>
#include <QSizeF>

namespace marrowby {

// The paper a timesheet is laid out on. The raw texts are never stored.
enum class TimesheetPaper { a4, usLetter };
MARROWBY_RAW_TEXTS(TimesheetPaper, "a4", "usLetter")

// Width and height in PDF points: 595.28 × 841.89 for A4, 612 × 792 for US Letter.
QSizeF timesheetPageSize(TimesheetPaper paper);

// US Letter where it is the usual paper (the United States, Canada, Mexico, the Philippines and
// Chile, by the locale's region code, compared upper-cased); A4 everywhere else, also for a
// locale without a region.
TimesheetPaper timesheetPaperForLocale(const QLocale& locale);

// The paper of the current locale.
TimesheetPaper timesheetPaperLocaleDefault();

} // namespace marrowby
