#pragma once

#include "export/document/TimesheetText.h"

#include <QString>

namespace marrowby {

// The font a timesheet text is set in.
struct TimesheetFontSpec {
    TimesheetWeight weight = TimesheetWeight::regular;
    bool tabular = false;
    double size = 0;

    bool operator==(const TimesheetFontSpec&) const = default;
};

// The text engine the layout asks for line breaks and widths; the only thing in the layout that
// depends on fonts. Production measures the fonts the PDF is drawn with; tests use a fixed-width
// measurer where exact geometry matters.
class TimesheetTextMeasuring {
public:
    virtual ~TimesheetTextMeasuring() = default;

    // How many UTF-16 units of `text`, from `start`, fit on one line `width` points wide.
    virtual qsizetype suggestedLineBreak(const QString& text, qsizetype start, double width,
                                         const TimesheetFontSpec& font) const = 0;

    // The typographic width of `line` set on a single line.
    virtual double lineWidth(const QString& line, const TimesheetFontSpec& font) const = 0;
};

} // namespace marrowby
