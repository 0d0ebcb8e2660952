#pragma once

#include "domain/FailureText.h"
#include "export/document/TimesheetLayout.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <stdexcept>

class QPainter;

namespace marrowby {

class PdfTextMeasurer;

// The timesheet PDF could not be made or written. The export flow shows `message()` instead of
// delivering an empty file and recording it as exported.
class TimesheetPdfError : public std::runtime_error, public DescribedFailure {
public:
    explicit TimesheetPdfError(const QString& message);
    QString message() const { return m_message; }
    QString failureSentence() const override { return m_message; }

private:
    QString m_message;
};

// The PDF of a laid-out timesheet: one page per layout page with the paper's media box, rules in
// light grey 0.5 points wide, texts in dark or secondary grey where the layout put them. Throws
// TimesheetPdfError when no PDF could be made; never returns empty bytes.
QByteArray renderTimesheetPDF(const TimesheetLayout& layout);

// The same PDF written to `device`, which is opened for writing when it is not open yet. Throws
// TimesheetPdfError when the PDF cannot be made or the device takes less than all of it.
void writeTimesheetPDF(const TimesheetLayout& layout, QIODevice& device);

// Where line `index` of `text` sits: its baseline's distance from the page top, the line box
// centred on the font's ascent plus descent (never above the box's top).
double timesheetBaseline(const TimesheetText& text, qsizetype index, double ascent, double descent);

// Draws the non-empty lines of `text` on `painter`, whose coordinates are the layout's (points
// from the page's top-left corner).
void drawTimesheetText(const TimesheetText& text, QPainter& painter,
                       const PdfTextMeasurer& measurer);

} // namespace marrowby
