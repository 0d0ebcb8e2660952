/*
 * Picks the one font family that every timesheet text uses, builds QFonts from a font spec, and
 * measures text with those fonts on a PDF writer set to 72 dpi. The family is resolved on the
 * first call and then cached, so installed families are checked and application fonts are
 * registered at most once per process. Every measuring method builds its font from the spec
 * through timesheetFont, so line breaks, widths, ascent and descent for one spec all come from the
 * same font the PDF is drawn with.
 */
#include "export/document/TimesheetFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace marrowby {

namespace {

const QString kPreferredFamily = QStringLiteral("Liberation Sans");
const QString kFallbackFamily = QStringLiteral("Helvetica");
const char* const kLiberationFiles[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
};

// Returns the family when it is already installed; otherwise registers the listed files in order
// and stops at the first one whose families include it. A file that fails to load gives a negative
// id and is skipped. The fallback is only a name, with no font loaded for it.
QString resolveFamily() {
    if (QFontDatabase::families().contains(kPreferredFamily))
        return kPreferredFamily;
    for (const char* path : kLiberationFiles) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(kPreferredFamily))
            return kPreferredFamily;
    }
    return kFallbackFamily;
}

} // namespace

QString timesheetFontFamily() {
    // A function-local static is initialized on the first call only, so later calls return the
    // cached name without touching the font database.
    static const QString family = resolveFamily();
    return family;
}

QFont timesheetFont(const TimesheetFontSpec& spec) {
    QFont font(timesheetFontFamily());
    // QFont ignores a point size that is not positive, so zero or a negative size becomes 1 point
    // instead.
    font.setPointSizeF(spec.size > 0 ? spec.size : 1);
    // The family has no semibold face; DemiBold selects its bold one.
    font.setWeight(spec.weight == TimesheetWeight::semibold ? QFont::DemiBold : QFont::Normal);
    // Outline metrics, unhinted: the PDF keeps the font's own advances.
    font.setHintingPreference(QFont::PreferNoHinting);
    if (spec.tabular)
        font.setKerning(false);
    return font;
}

// Resolution 72 makes one device unit one PDF point, so measured widths and heights are already in
// the layout's units.
PdfTextMeasurer::PdfTextMeasurer() : m_device(&m_sink) {
    m_device.setResolution(72);
}

qsizetype PdfTextMeasurer::suggestedLineBreak(const QString& text, qsizetype start, double width,
                                              const TimesheetFontSpec& font) const {
    // A start at or past the end leaves nothing to place, so zero characters fit.
    if (start >= text.size())
        return 0;
    // Only the text from `start` is laid out, so the returned length counts characters from
    // `start`, not from the beginning of `text`.
    QTextLayout layout(text.mid(start), timesheetFont(font), &m_device);
    QTextOption option;
    // Break between words, and inside a word only when it is wider than the line on its own.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qsizetype length = 0;
    if (line.isValid()) {
        line.setLineWidth(width);
        length = line.textLength();
    }
    layout.endLayout();
    return length;
}

// An empty line measures zero without building a font.
double PdfTextMeasurer::lineWidth(const QString& line, const TimesheetFontSpec& font) const {
    if (line.isEmpty())
        return 0;
    return QFontMetricsF(timesheetFont(font), &m_device).horizontalAdvance(line);
}

double PdfTextMeasurer::ascent(const TimesheetFontSpec& font) const {
    return QFontMetricsF(timesheetFont(font), &m_device).ascent();
}

double PdfTextMeasurer::descent(const TimesheetFontSpec& font) const {
    return QFontMetricsF(timesheetFont(font), &m_device).descent();
}

} // namespace marrowby
