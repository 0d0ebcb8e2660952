#pragma once

#include "export/document/ExportDocumentFormatter.h"
#include "export/document/ExportDocumentModel.h"

#include <QString>
#include <optional>

namespace marrowby {

// How the document was billed: "Billed to the nearest 6 minutes" for one rounding rule,
// "Billed under mixed rounding rules" for several; none when every line is exact (exact lines
// never make a document mixed).
std::optional<QString> roundingSummaryText(const ExportDocumentModel& document);

// The plain-text timesheet put on the clipboard: title, period (with the filter), rounding,
// one block per client and project with its rows and total, the reviewed total and the amount.
// Lines are joined by "\n" with none after the last.
QString copySummaryText(const ExportDocumentModel& document,
                        const ExportDocumentFormatter& formatter);

} // namespace marrowby
