#pragma once

#include "domain/RawEnum.h"

namespace marrowby {

// The concrete output of an export. Its raw text is stored in every export snapshot.
enum class ExportFormat { detailedCSV, summarizedCSV, timesheetPDF, copySummary };
MARROWBY_RAW_TEXTS(ExportFormat, "detailed-csv", "summarized-csv", "timesheet-pdf", "copy-summary")

} // namespace marrowby
