#pragma once

#include "export/document/TimesheetTextMeasuring.h"

#include <QBuffer>
#include <QFont>
#include <QPdfWriter>

namespace marrowby {

// The font a timesheet text is drawn in: Liberation Sans (metric-compatible with the usual
// sans, with digits of one width), its bold face for semibold, sized in points on a 72 dpi PDF
// device. When the family is not installed under its name it is loaded from the fonts-liberation2
// files; without those, "Helvetica" is asked for and the font system substitutes. Tabular text
// is set without kerning: the family's digits already share one advance, and kerning pairs such
// as "11" are what would make them differ.
QFont timesheetFont(const TimesheetFontSpec& spec);

// The family timesheetFont uses, resolved once per process.
QString timesheetFontFamily();

// Measures texts with the fonts and the 72 dpi device the PDF is drawn with, so right-aligned
// texts end where the layout says and wrapped lines fit their columns. Needs a QGuiApplication.
class PdfTextMeasurer final : public TimesheetTextMeasuring {
public:
    PdfTextMeasurer();

    qsizetype suggestedLineBreak(const QString& text, qsizetype start, double width,
                                 const TimesheetFontSpec& font) const override;
    double lineWidth(const QString& line, const TimesheetFontSpec& font) const override;

    // Ascent and descent (a positive distance) of the font on the PDF device.
    double ascent(const TimesheetFontSpec& font) const;
    double descent(const TimesheetFontSpec& font) const;

private:
    QBuffer m_sink; // never written: the writer is only a 72 dpi device to measure on
    mutable QPdfWriter m_device;
};

} // namespace marrowby
