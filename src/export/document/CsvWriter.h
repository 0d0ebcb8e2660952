#pragma once

#include "billing/ExportLine.h"
#include "billing/ExportRequest.h"
#include "billing/ExportSummaryRow.h"
#include "domain/Decimal.h"
#include "domain/Instant.h"
#include "export/document/ExportDocumentModel.h"

#include <QString>
#include <QStringList>

namespace marrowby {

// The comma-separated text of a document: the header line, then one row per line (detailed
// mode) or per summary row (summarized mode), each line ended by CR LF. Numbers are plain
// decimal text and dates ISO forms, whatever the user's locale; every cell is guarded against
// being read as a spreadsheet formula.
QString csvDocumentText(const ExportDocumentModel& document);

// The column names for the request's mode and fields (8 to 16 of them).
QStringList csvHeaderRow(const ExportRequest& request);

// One row's cells in header order, before fitting and escaping.
QStringList csvDetailedRow(const ExportRequest& request, const ExportLine& line);
QStringList csvSummaryRow(const ExportRequest& request, const ExportSummaryRow& row);

// Tracked seconds, billed seconds, tracked hours and billed hours. Seconds are rounded to whole
// seconds, hours to four fractional digits (halves away from zero).
QStringList csvDurationCells(const Decimal& actualSeconds, const Decimal& billedSeconds);

// "2024-03-05T09:30:00+01:00" in the named zone; a zone this system does not know gives the
// zero offset, written "Z".
QString csvTimestamp(Instant instant, const QString& timeZoneIdentifier);

// The cells padded with empty cells or cut to `width`, each guarded and then quoted when it
// holds a comma, a double quote, a line feed or a carriage return.
QStringList csvEscapedRow(const QStringList& cells, qsizetype width);

// Whether the cell starts like a formula ("=", "+", "-", "@", a tab or a carriage return), so
// that an apostrophe goes in front of it.
bool csvNeutralizedCell(const QString& cell);

} // namespace marrowby
