#pragma once

#include "export/document/TimesheetColumn.h"
#include "export/document/TimesheetLayout.h"
#include "export/document/TimesheetRowData.h"
#include "export/document/TimesheetTextMeasuring.h"

#include <QList>
#include <QSizeF>
#include <QStringList>
#include <optional>

namespace marrowby {

// The lines `text` breaks into at `width` in `font`, each trimmed of white space. An empty text
// is one empty line; a width that is not positive keeps the whole text, untrimmed, on one line.
QStringList wrapTimesheetText(const QString& text, const TimesheetFontSpec& font, double width,
                              const TimesheetTextMeasuring& measurer);

// The columns placed across the content width: the flexible column takes what the others leave
// (at least 80 points); the others keep their widths even when they overflow the page.
struct ColumnGeometry {
    QList<TimesheetColumn> columns;
    QList<double> widths;  // one per column
    QList<double> origins; // left edges, from the left margin
    TimesheetMetrics metrics;
    // Under a section heading the client and project column names what the heading names: its
    // text stays on one line, cut with an ellipsis when it is wider than the column.
    bool accountOnOneLine = false;

    ColumnGeometry(QList<TimesheetColumn> columns, const TimesheetMetrics& metrics,
                   double contentWidth);

    // One text of a row, as it is printed: its column, its lines and the width they wrap in.
    struct Cell {
        qsizetype column = 0;
        QStringList lines;
        double boxWidth = 0;
    };

    // The lines in column `index`: each line's box is `boxWidth` (the column when not given),
    // and a right-aligned line is moved so that its measured end touches the column's right
    // edge.
    QList<TimesheetTextLine> place(const QStringList& lines, qsizetype index,
                                   const TimesheetFontSpec& font,
                                   const TimesheetTextMeasuring& measurer,
                                   std::optional<double> boxWidth = std::nullopt) const;

    // The texts a row prints. A text column's text wraps inside its column, so no text ever
    // reaches into the next column; figures (duration, rate, amount) stay on one line. A total
    // prints no rate, and its title once, in its first label column, wrapping across that
    // column and the empty columns after it.
    QList<Cell> cells(const TimesheetRowData& row, bool isTotal, const TimesheetFontSpec& font,
                      const TimesheetTextMeasuring& measurer) const;

    // A table row's height: its padding and one line height per line of its tallest cell.
    double rowHeight(const TimesheetRowData& row, const TimesheetTextMeasuring& measurer) const;
    // A total row's height: one total height per line of its tallest cell.
    double totalRowHeight(const TimesheetRowData& row,
                          const TimesheetTextMeasuring& measurer) const;
};

// `text` on one line of at most `width`: whole when it fits, else as much of its start as fits
// before an ellipsis.
QString elideTimesheetText(const QString& text, const TimesheetFontSpec& font, double width,
                           const TimesheetTextMeasuring& measurer);

// The columns with the client and project column widened toward its widest text (its title
// included), so that names read on one line. It takes only what the description column does
// not need: the description keeps the width its widest text needs, up to the width it has
// beside a client and project column of the usual width, and never less than the flexible
// minimum. Without a flexible column, or with the client and project column flexible itself,
// the columns are returned as they are.
QList<TimesheetColumn> fitAccountColumn(QList<TimesheetColumn> columns,
                                        const QList<TimesheetRowData>& rows,
                                        const TimesheetMetrics& metrics, double contentWidth,
                                        const TimesheetTextMeasuring& measurer);

// The layout cursor: places texts, rules and blocks from the top of a page down and starts a new
// page when the next piece would reach into the footer space. Lives for one layout only.
class TimesheetFlow {
public:
    TimesheetFlow(TimesheetPaper paper, const TimesheetMetrics& metrics, QString headerLine,
                  const TimesheetTextMeasuring& measurer, QString footerCredit);

    // Finishes the page being filled and begins the next one; from page 2 on it opens with the
    // running header.
    void startPage();
    // "Timesheet", the period (and the rounding line), and the generated line, without a page
    // break test: it always opens the first page.
    void addTitleBlock(const QString& subtitle, const std::optional<QString>& roundingLine,
                       const QString& generatedLine);
    void addColumnHeader(const ColumnGeometry& geometry);
    void addRow(const TimesheetRowData& row, const ColumnGeometry& geometry,
                TimesheetBlockKind kind, TimesheetWeight weight, double size);
    // One table: its heading, column titles and first row are kept together, rows move to a new
    // page (with the column titles again) when they do not fit, and the total follows a rule.
    // The total is kept with the last row: when the two do not fit below the rows before, the
    // last row goes over to the next page with it. `keptWithTotal` is the space that must
    // follow the total on the same page (after the last section, the document total), so that
    // nothing stands alone on a page of its own.
    void addSection(const std::optional<QString>& heading, const QList<TimesheetColumn>& columns,
                    const QList<TimesheetRowData>& rows, const TimesheetRowData& total,
                    double keptWithTotal = 0);
    void addDocumentTotal(const QList<TimesheetColumn>& columns, const TimesheetRowData& total,
                          const std::optional<QString>& note);
    // The space the document total takes below the current position, with its gap, rule and
    // note.
    double documentTotalHeight(const QList<TimesheetColumn>& columns, const TimesheetRowData& total,
                               const std::optional<QString>& note) const;
    // Closes the last page and gives every page its footers ("Page m of n").
    TimesheetLayout finish();

    double y() const { return m_y; }
    int pageNumber() const { return m_pageNumber; }
    double contentWidth() const { return m_contentWidth; }
    double bottomLimit() const { return m_bottomLimit; }
    QSizeF pageSize() const { return m_pageSize; }

private:
    // A text across the content area at the current y, wrapped to the content width; returns
    // its height.
    double addFreeText(const QString& string, TimesheetWeight weight, double size, TimesheetInk ink,
                       TimesheetBlockKind kind);
    // The height addFreeText gives the same text.
    double freeTextHeight(const QString& string, TimesheetWeight weight, double size) const;
    void addRule(double top);

    TimesheetPaper m_paper;
    TimesheetMetrics m_metrics;
    QString m_headerLine;
    const TimesheetTextMeasuring& m_measurer;
    QString m_footerCredit;
    QSizeF m_pageSize;
    double m_contentWidth = 0;
    double m_bottomLimit = 0;
    QList<TimesheetPage> m_pages;
    int m_pageNumber = 0;
    QList<TimesheetText> m_texts;
    QList<TimesheetRule> m_rules;
    QList<TimesheetBlock> m_blocks;
    double m_y = 0;
};

} // namespace marrowby
