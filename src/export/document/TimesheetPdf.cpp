/*
 * Draws a laid-out timesheet into in-memory PDF bytes with Qt's PDF writer, one PDF page per
 * layout page, rules first and texts over them. The bytes must start with a PDF header, and then
 * the media box is rewritten to the paper's exact size. renderTimesheetPDF returns the bytes and
 * writeTimesheetPDF copies them to a device. Every failure becomes TimesheetPdfError with one
 * fixed sentence.
 */
#include "export/document/TimesheetPdf.h"

#include "export/document/TimesheetFonts.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace marrowby {

namespace {

const QString kFailure = QStringLiteral("The timesheet PDF could not be created.");

QColor grey(double level) {
    return QColor::fromRgbF(float(level), float(level), float(level));
}

const QColor& ruleColour() {
    static const QColor colour = grey(0.82);
    return colour;
}

QColor inkColour(TimesheetInk ink) {
    return grey(ink == TimesheetInk::secondary ? 0.42 : 0.11);
}

// Six decimals give whole and fractional sizes the same shape, so the entries match in length: 595
// becomes 595.000000 and 595.28 becomes 595.280000, both ten characters.
QByteArray mediaBoxEntry(double width, double height) {
    return QByteArrayLiteral("/MediaBox [0 0 ") + QByteArray::number(width, 'f', 6) + ' ' +
           QByteArray::number(height, 'f', 6) + ']';
}

// Qt 6 writes page sizes in whole points (A4 becomes 595 × 842). The media box is put back to
// the paper's exact size; the replacement has the same length, so the cross-reference offsets
// stay valid. The drawing was already shifted by the difference in height.
void restoreMediaBox(QByteArray& pdf, const QSizeF& written, const QSizeF& paper) {
    const QByteArray from = mediaBoxEntry(written.width(), written.height());
    const QByteArray to = mediaBoxEntry(paper.width(), paper.height());
    // Skips when Qt already wrote the exact size, or when the two entries differ in length, since
    // that would shift every later offset.
    if (from == to || from.size() != to.size())
        return;
    pdf.replace(from, to);
}

QByteArray drawPdf(const TimesheetLayout& layout) {
    const QSizeF paper = timesheetPageSize(layout.paper);
    const PdfTextMeasurer measurer;

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        throw TimesheetPdfError(kFailure);
    QSizeF written;
    {
        QPdfWriter writer(&buffer);
        // At 72 dpi one device unit is one point, so layout coordinates are drawn unscaled.
        writer.setResolution(72);
        writer.setCreator(QString());
        writer.setTitle(QString());
        writer.setPageSize(QPageSize(paper, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        // The size Qt actually writes, read back for the shift below and for the media-box match.
        written = writer.pageLayout().fullRectPoints().size();

        QPainter painter;
        if (!painter.begin(&writer))
            throw TimesheetPdfError(kFailure);
        // Qt flips its y axis at the height it writes; draw so the layout's tops land at
        // paper height minus top.
        const QTransform base = QTransform::fromTranslate(0, written.height() - paper.height());
        // Flat caps keep a rule exactly rule.width long instead of adding half the pen width at
        // each end.
        QPen rulePen(ruleColour(), 0.5);
        rulePen.setCapStyle(Qt::FlatCap);

        for (qsizetype p = 0; p < layout.pages.size(); ++p) {
            // The writer opens the first page itself, so only later pages ask for one; the painter
            // is ended before throwing.
            if (p > 0 && !writer.newPage()) {
                painter.end();
                throw TimesheetPdfError(kFailure);
            }
            painter.setTransform(base);
            const TimesheetPage& page = layout.pages.at(p);
            // Rules first, texts over them.
            painter.setPen(rulePen);
            for (const TimesheetRule& rule : page.rules)
                painter.drawLine(QPointF(rule.x, rule.top), QPointF(rule.x + rule.width, rule.top));
            for (const TimesheetText& text : page.texts)
                drawTimesheetText(text, painter, measurer);
        }
        if (!painter.end())
            throw TimesheetPdfError(kFailure);
    }
    buffer.close();
    // A buffer without a PDF header is reported as a failure rather than returned.
    if (!bytes.startsWith("%PDF-"))
        throw TimesheetPdfError(kFailure);
    restoreMediaBox(bytes, written, paper);
    return bytes;
}

} // namespace

TimesheetPdfError::TimesheetPdfError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

double timesheetBaseline(const TimesheetText& text, qsizetype index, double ascent,
                         double descent) {
    return text.top + double(index) * text.lineHeight +
           std::max((text.lineHeight - (ascent + descent)) / 2, 0.0) + ascent;
}

void drawTimesheetText(const TimesheetText& text, QPainter& painter,
                       const PdfTextMeasurer& measurer) {
    const TimesheetFontSpec spec{text.weight, text.tabular, text.size};
    const double ascent = measurer.ascent(spec);
    const double descent = measurer.descent(spec);
    painter.setFont(timesheetFont(spec));
    painter.setPen(inkColour(text.ink));
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const TimesheetTextLine& line = text.lines.at(i);
        if (line.string.isEmpty())
            continue;
        painter.drawText(QPointF(line.x, timesheetBaseline(text, i, ascent, descent)), line.string);
    }
}

QByteArray renderTimesheetPDF(const TimesheetLayout& layout) {
    return drawPdf(layout);
}

void writeTimesheetPDF(const TimesheetLayout& layout, QIODevice& device) {
    const QByteArray bytes = drawPdf(layout);
    // A device that is already open is used as it is; a closed one is opened write-only.
    if (!device.isOpen() && !device.open(QIODevice::WriteOnly))
        throw TimesheetPdfError(kFailure);
    if (!device.isWritable() || device.write(bytes) != bytes.size())
        throw TimesheetPdfError(kFailure);
}

} // namespace marrowby
