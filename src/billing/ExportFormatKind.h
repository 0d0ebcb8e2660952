#pragma once

#include "domain/RawEnum.h"

namespace marrowby {

// The format the user picks in the export sheet; with the mode it gives the ExportFormat.
enum class ExportFormatKind { csv, pdf, copySummary };
MARROWBY_RAW_TEXTS(ExportFormatKind, "csv", "pdf", "copySummary")

} // namespace marrowby
