#pragma once

#include "export/document/TimesheetTextMeasuring.h"

#include <algorithm>
#include <cmath>

namespace marrowby::test {

// Every UTF-16 unit is half the font size wide, whatever the weight. Lines break after the last
// space that fits (the space stays on the line, as a typesetter keeps trailing white space), or
// inside a word that is wider than the line on its own.
class FixedWidthTextMeasurer final : public TimesheetTextMeasuring {
public:
    static double unitWidth(const TimesheetFontSpec& font) { return font.size / 2; }

    qsizetype suggestedLineBreak(const QString& text, qsizetype start, double width,
                                 const TimesheetFontSpec& font) const override {
        const qsizetype rest = text.size() - start;
        const auto fit = qsizetype(std::floor(width / unitWidth(font) + 1e-9));
        if (rest <= fit)
            return rest;
        for (qsizetype i = std::min(fit, rest - 1); i > 0; --i) {
            if (text.at(start + i).isSpace())
                return i + 1;
        }
        return std::max<qsizetype>(fit, 1);
    }

    double lineWidth(const QString& line, const TimesheetFontSpec& font) const override {
        return double(line.size()) * unitWidth(font);
    }
};

} // namespace marrowby::test
