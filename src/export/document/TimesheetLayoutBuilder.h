#pragma once

#include "billing/ExportRequest.h"
#include "domain/Instant.h"
#include "export/document/ExportDocumentFormatter.h"
#include "export/document/ExportDocumentModel.h"
#include "export/document/TimesheetColumn.h"
#include "export/document/TimesheetLayout.h"
#include "export/document/TimesheetRowData.h"
#include "export/document/TimesheetTextMeasuring.h"

#include <QList>
#include <QString>

namespace marrowby {

// The columns of the timesheet and the preview table for the request's fields: date,
// client/project, description, duration, then rate and amount, each when its fields are on.
// The first of description, client/project and date that is planned takes the remaining width.
// `singleClient` (the document names at most one client) titles the account column "Project".
QList<TimesheetColumn> timesheetColumns(const ExportRequest& request, bool singleClient);

// What the account column says for a row, from the fields and the single-client test: the
// project alone when one client is exported or the client is not asked for, "Client / Project"
// when both are, the client alone when only it is, nothing when neither is.
QString timesheetAccountText(const ExportFieldSet& fields, bool singleClient,
                             const QString& clientName, const QString& projectName);

// Every table row of the document, without totals: the detailed rows section by section, or one
// summary row per client and project.
QList<TimesheetRowData> timesheetRowData(const ExportDocumentModel& document,
                                         const ExportDocumentFormatter& formatter);

// The timesheet of `document`, laid out on `paper` with texts measured by `measurer`.
TimesheetLayout layoutTimesheet(const ExportDocumentModel& document,
                                const ExportDocumentFormatter& formatter, Instant generatedAt,
                                TimesheetPaper paper, const TimesheetMetrics& metrics,
                                const TimesheetTextMeasuring& measurer);

// The same, measured with the fonts the PDF is drawn in.
TimesheetLayout layoutTimesheet(const ExportDocumentModel& document,
                                const ExportDocumentFormatter& formatter, Instant generatedAt,
                                TimesheetPaper paper, const TimesheetMetrics& metrics);

} // namespace marrowby
