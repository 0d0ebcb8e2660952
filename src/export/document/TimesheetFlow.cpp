/*
 * Lays a timesheet out as pages of positioned texts, rules and labelled blocks. Column widths are
 * fitted and wrapped or elided text is placed with a supplied measurer. TimesheetFlow keeps a
 * running y on the current page, and each add call draws at y and then moves y down. startPage
 * files the collected texts, rules and blocks as a page and resets them. The constructor opens
 * page 1, and finish files the page in progress and adds every footer, since "Page n of m" needs
 * the final count, so finish comes after all add calls.
 */
#include "export/document/TimesheetFlow.h"

#include <algorithm>

namespace marrowby {

namespace {

// Free-standing texts (title, subtitle, headers, notes, footers) sit on lines 1.35 × their size.
constexpr double kFreeLineHeightFactor = 1.35;
// The flexible column never gets narrower than this, even when the fixed columns fill the content
// width, and the table is then wider than the content width.
constexpr double kMinimumFlexibleWidth = 80;
// Left-aligned text wraps this much short of its column's edge when another column follows, so
// a full line never runs into the next column's text.
constexpr double kColumnGutter = 8;
// These are vertical gaps in the same points as the metrics: after the title, after the subtitle
// lines, below the running header, below a rule and above the document note.
constexpr double kAfterTitle = 2;
constexpr double kAfterSubtitleBlock = 2;
constexpr double kAfterRunningHeader = 8;
constexpr double kAfterRule = 4;
constexpr double kBeforeNote = 2;
// The footer line's top sits this far above the page's bottom edge, measured from the edge rather
// than from the margin.
constexpr double kFooterFromBottom = 30;

// QChar::isSpace covers line breaks and other Unicode spaces as well as the plain space.
bool isLineEndOrSpace(QChar c) {
    return c.isSpace();
}

// The cells that carry a total row's title.
bool isLabelCell(TimesheetCell cell) {
    return cell == TimesheetCell::date || cell == TimesheetCell::account ||
           cell == TimesheetCell::project;
}

// Figures keep to one line; a broken amount would read as two amounts.
bool isFigureCell(TimesheetCell cell) {
    return cell == TimesheetCell::duration || cell == TimesheetCell::rate ||
           cell == TimesheetCell::amount;
}

// Strips leading and trailing whitespace by the same test, and a string of only whitespace gives
// an empty string.
QString trimmed(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isLineEndOrSpace(text.at(first)))
        ++first;
    while (last > first && isLineEndOrSpace(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

} // namespace

// Splits text into the pieces the measurer says fit the width, then trims each piece. Empty text
// gives one empty line, so a cell still takes one line's height. A zero, negative or NaN width
// gives the whole text as a single line.
QStringList wrapTimesheetText(const QString& text, const TimesheetFontSpec& font, double width,
                              const TimesheetTextMeasuring& measurer) {
    if (text.isEmpty())
        return {QString()};
    if (!(width > 0))
        return {text};
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        // A count of zero or less, or one that reaches the end, makes the rest the last line, so
        // the loop always ends.
        const qsizetype count = measurer.suggestedLineBreak(text, start, width, font);
        if (count <= 0 || start + count >= text.size()) {
            lines.append(text.mid(start));
            break;
        }
        lines.append(text.mid(start, count));
        start += count;
    }
    // Trimming after the split drops the spaces a break leaves at line edges, and a piece of only
    // spaces stays in the list as an empty line.
    for (QString& line : lines)
        line = trimmed(line);
    return lines;
}

// Fixed columns keep their widths, and every flexible column gets the content width left after the
// fixed ones, with 80 at least. Origins start at the left margin and follow each other without
// gaps. Example: content 500 with fixed 60 + 100 + 80 gives the flexible column 260. With fixed
// widths summing to 460 it gets 80, and the table is 540 wide.
ColumnGeometry::ColumnGeometry(QList<TimesheetColumn> columns_, const TimesheetMetrics& metrics_,
                               double contentWidth)
    : columns(std::move(columns_)), metrics(metrics_) {
    double fixed = 0;
    for (const TimesheetColumn& column : columns)
        fixed += column.width;
    const double flexibleWidth = std::max(contentWidth - fixed, kMinimumFlexibleWidth);
    double origin = metrics.margin;
    for (const TimesheetColumn& column : columns) {
        const double width = column.isFlexible() ? flexibleWidth : column.width;
        widths.append(width);
        origins.append(origin);
        origin += width;
    }
}

// Text that fits is returned unchanged. Otherwise characters are dropped from the end one at a
// time, trailing space is trimmed and an ellipsis appended, and the first result that fits is
// returned. If no cut keeping at least one character fits, only the ellipsis is returned, even
// when it is wider than the width.
QString elideTimesheetText(const QString& text, const TimesheetFontSpec& font, double width,
                           const TimesheetTextMeasuring& measurer) {
    if (measurer.lineWidth(text, font) <= width)
        return text;
    const QString ellipsis = QStringLiteral("\u2026");
    for (qsizetype kept = text.size() - 1; kept > 0; --kept) {
        // Cutting before a low surrogate would leave its high surrogate alone, so that length is
        // skipped.
        if (text.at(kept).isLowSurrogate())
            continue; // never half a character
        const QString shortened = trimmed(text.left(kept)) + ellipsis;
        if (measurer.lineWidth(shortened, font) <= width)
            return shortened;
    }
    return ellipsis;
}

// Widens the account column toward its widest text (the title or any row's text, plus the gutter).
// The extra width comes only from the flexible column's slack. The flexible column keeps what its
// widest row text needs plus the gutter, bounded by the minimum and by its usual width. The
// account column never shrinks. Without an account column or a flexible column, the columns come
// back unchanged. When several columns qualify, the last one counts.
QList<TimesheetColumn> fitAccountColumn(QList<TimesheetColumn> columns,
                                        const QList<TimesheetRowData>& rows,
                                        const TimesheetMetrics& metrics, double contentWidth,
                                        const TimesheetTextMeasuring& measurer) {
    qsizetype account = -1;
    qsizetype flexible = -1;
    double fixed = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).isFlexible())
            flexible = i;
        else if (columns.at(i).cell == TimesheetCell::account)
            account = i;
        fixed += columns.at(i).width;
    }
    if (account < 0 || flexible < 0)
        return columns;
    TimesheetColumn& column = columns[account];
    const TimesheetCell flexibleCell = columns.at(flexible).cell;
    // These fonts match the ones the column header and ordinary rows are drawn with, so the
    // measured widths equal the drawn widths.
    const TimesheetFontSpec title{TimesheetWeight::semibold, column.tabular,
                                  metrics.columnHeaderSize};
    const TimesheetFontSpec text{TimesheetWeight::regular, column.tabular, metrics.rowSize};
    double widest = measurer.lineWidth(column.title, title);
    double widestFlexible = 0;
    for (const TimesheetRowData& row : rows) {
        widest = std::max(widest, measurer.lineWidth(row.cellText(TimesheetCell::account), text));
        widestFlexible =
            std::max(widestFlexible, measurer.lineWidth(row.cellText(flexibleCell), text));
    }
    // Text in a column that others follow wraps short of its edge by the gutter.
    const double usualFlexible = std::max(contentWidth - fixed, kMinimumFlexibleWidth);
    // usualFlexible is never below the minimum, so the clamp's bounds are always in order.
    const double flexibleNeeds =
        std::clamp(widestFlexible + kColumnGutter, kMinimumFlexibleWidth, usualFlexible);
    // Example: account 90, usual flexible 260 and widest flexible text 150 give a need of 158 and
    // a room of 192. A widest account text of 170 then sets the width to min(178, 192) = 178,
    // which leaves the flexible column 172.
    const double room = column.width + usualFlexible - flexibleNeeds;
    column.width = std::max(column.width, std::min(widest + kColumnGutter, room));
    return columns;
}

// Gives each line its x. Left-aligned columns use the column's origin. Right-aligned columns use
// the origin plus the width minus the line's measured width, so lines end at the column's right
// edge. Empty lines are not measured. Each line's box is boxWidth when one is given (a total's
// label spanning empty columns), else the column width.
QList<TimesheetTextLine> ColumnGeometry::place(const QStringList& lines, qsizetype index,
                                               const TimesheetFontSpec& font,
                                               const TimesheetTextMeasuring& measurer,
                                               std::optional<double> boxWidth) const {
    QList<TimesheetTextLine> placed;
    placed.reserve(lines.size());
    const double origin = origins.at(index);
    const double width = widths.at(index);
    const bool right = columns.at(index).align == TimesheetAlign::right;
    for (const QString& line : lines) {
        double x = origin;
        if (right)
            x = origin + width - (line.isEmpty() ? 0.0 : measurer.lineWidth(line, font));
        placed.append(TimesheetTextLine{line, x, boxWidth.value_or(width)});
    }
    return placed;
}

// Decides what each column prints in one row and turns it into lines. A column with no text gives
// no cell, so there may be fewer cells than columns. Each Cell keeps its column index, its lines
// and its box width.
QList<ColumnGeometry::Cell> ColumnGeometry::cells(const TimesheetRowData& row, bool isTotal,
                                                  const TimesheetFontSpec& font,
                                                  const TimesheetTextMeasuring& measurer) const {
    // What each column prints in this row; empty when it prints nothing.
    QStringList texts;
    bool titlePlaced = false;
    for (const TimesheetColumn& column : columns) {
        QString text = row.cellText(column.cell);
        // Totals have no rate: a sum of differently priced rows has none. Their title stands
        // once: repeated in the client and project column it would print "Total Total".
        if (isTotal && column.cell == TimesheetCell::rate)
            text.clear();
        // Columns are visited from the left, so the leftmost label column with text keeps the
        // title.
        if (isTotal && isLabelCell(column.cell) && !text.isEmpty()) {
            if (titlePlaced)
                text.clear();
            titlePlaced = true;
        }
        texts.append(text);
    }
    QList<Cell> placed;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (texts.at(i).isEmpty())
            continue;
        const TimesheetColumn& column = columns.at(i);
        double box = widths.at(i);
        // "Reviewed total" is wider than the date column; the columns after it are empty.
        if (isTotal && isLabelCell(column.cell)) {
            // The box grows over the following empty columns and stops at the first column that
            // prints.
            for (qsizetype next = i + 1; next < columns.size() && texts.at(next).isEmpty(); ++next)
                box += widths.at(next);
        }
        const TimesheetFontSpec cellFont{font.weight, column.tabular, font.size};
        // Left-aligned text whose box ends before the table's right edge wraps short by the
        // gutter, but never by more than half its box. Example: a box of 12 wraps at 6 and a box
        // of 100 wraps at 92. Right-aligned text and the last box use the full width.
        double wrapWidth = box;
        if (column.align == TimesheetAlign::left &&
            origins.at(i) + box < origins.last() + widths.last())
            wrapWidth = std::max(box - kColumnGutter, box / 2);
        QStringList lines;
        if (isFigureCell(column.cell))
            lines = QStringList{texts.at(i)};
        else if (!isTotal && accountOnOneLine && column.cell == TimesheetCell::account)
            lines = QStringList{elideTimesheetText(texts.at(i), cellFont, wrapWidth, measurer)};
        else
            lines = wrapTimesheetText(texts.at(i), cellFont, wrapWidth, measurer);
        placed.append(Cell{i, lines, box});
    }
    return placed;
}

namespace {

// The result is at least one line, so a row whose cells are all empty still takes one line's
// height.
qsizetype tallestCell(const QList<ColumnGeometry::Cell>& cells) {
    qsizetype lines = 1;
    for (const ColumnGeometry::Cell& cell : cells)
        lines = std::max(lines, cell.lines.size());
    return lines;
}

} // namespace

// The height an ordinary row takes is the padding above and below plus one row line per line of
// its tallest cell. cells replaces the tabular flag per column, so this measure matches what
// addRow draws. Example: padding 3, line height 12 and a two-line cell give 30.
double ColumnGeometry::rowHeight(const TimesheetRowData& row,
                                 const TimesheetTextMeasuring& measurer) const {
    const TimesheetFontSpec font{TimesheetWeight::regular, false, metrics.rowSize};
    return 2 * metrics.rowPadding +
           metrics.rowLineHeight * double(tallestCell(cells(row, false, font, measurer)));
}

// Totals get no padding: they take one totalHeight per line of the tallest cell, measured in the
// semibold total font.
double ColumnGeometry::totalRowHeight(const TimesheetRowData& row,
                                      const TimesheetTextMeasuring& measurer) const {
    const TimesheetFontSpec font{TimesheetWeight::semibold, false, metrics.totalSize};
    return metrics.totalHeight * double(tallestCell(cells(row, true, font, measurer)));
}

// The content width is the page width less both margins. The bottom limit keeps the bottom margin
// and the footer space free. Opening page 1 here lets content be added straight away.
TimesheetFlow::TimesheetFlow(TimesheetPaper paper, const TimesheetMetrics& metrics,
                             QString headerLine, const TimesheetTextMeasuring& measurer,
                             QString footerCredit)
    : m_paper(paper), m_metrics(metrics), m_headerLine(std::move(headerLine)), m_measurer(measurer),
      m_footerCredit(std::move(footerCredit)), m_pageSize(timesheetPageSize(paper)) {
    m_contentWidth = m_pageSize.width() - 2 * m_metrics.margin;
    m_bottomLimit = m_pageSize.height() - m_metrics.margin - m_metrics.footerSpace;
    startPage();
}

// Files the page in progress once it has a number (1 or more), then opens the next page with y at
// the top margin. From page 2 on, the running header is drawn first.
void TimesheetFlow::startPage() {
    if (m_pageNumber >= 1)
        m_pages.append(TimesheetPage{m_pageNumber, m_texts, m_rules, m_blocks});
    ++m_pageNumber;
    m_texts.clear();
    m_rules.clear();
    m_blocks.clear();
    m_y = m_metrics.margin;
    if (m_pageNumber >= 2) {
        const double height =
            addFreeText(m_headerLine, TimesheetWeight::regular, m_metrics.generatedSize,
                        TimesheetInk::secondary, TimesheetBlockKind::runningHeader);
        // addFreeText does not move y, so the content start is set here below the header's wrapped
        // height plus the gap.
        m_y = m_metrics.margin + height + kAfterRunningHeader;
    }
}

double TimesheetFlow::addFreeText(const QString& string, TimesheetWeight weight, double size,
                                  TimesheetInk ink, TimesheetBlockKind kind) {
    const TimesheetFontSpec font{weight, false, size};
    const double lineHeight = size * kFreeLineHeightFactor;
    TimesheetText text{{}, size, weight, ink, false, m_y, lineHeight};
    for (const QString& line : wrapTimesheetText(string, font, m_contentWidth, m_measurer))
        text.lines.append(TimesheetTextLine{line, m_metrics.margin, m_contentWidth});
    const double height = double(text.lines.size()) * lineHeight;
    m_texts.append(text);
    m_blocks.append(TimesheetBlock{kind, m_pageNumber, m_y, height, string});
    return height;
}

// The rule spans the content width from the left margin and takes no height, so callers move y
// past it.
void TimesheetFlow::addRule(double top) {
    m_rules.append(TimesheetRule{top, m_metrics.margin, m_contentWidth});
}

// Stacks the fixed title, the subtitle, the optional rounding line and the generated line at the
// current y with small gaps, then adds the title block gap. It never starts a new page, however
// tall these texts are.
void TimesheetFlow::addTitleBlock(const QString& subtitle,
                                  const std::optional<QString>& roundingLine,
                                  const QString& generatedLine) {
    m_y += addFreeText(QStringLiteral("Timesheet"), TimesheetWeight::semibold, m_metrics.titleSize,
                       TimesheetInk::ink, TimesheetBlockKind::title) +
           kAfterTitle;
    m_y += addFreeText(subtitle, TimesheetWeight::regular, m_metrics.subtitleSize,
                       TimesheetInk::secondary, TimesheetBlockKind::subtitle);
    if (roundingLine) {
        m_y += addFreeText(*roundingLine, TimesheetWeight::regular, m_metrics.subtitleSize,
                           TimesheetInk::secondary, TimesheetBlockKind::subtitle);
    }
    m_y += kAfterSubtitleBlock;
    m_y += addFreeText(generatedLine, TimesheetWeight::regular, m_metrics.generatedSize,
                       TimesheetInk::secondary, TimesheetBlockKind::generated) +
           m_metrics.titleBlockGap;
}

// Draws each column's title as a single unwrapped line in that column's place and alignment. The
// rule goes at the fixed header height below, whatever the titles need, followed by the gap after
// the rule. The block's label joins the titles with spaces.
void TimesheetFlow::addColumnHeader(const ColumnGeometry& geometry) {
    const double top = m_y;
    QStringList titles;
    for (qsizetype i = 0; i < geometry.columns.size(); ++i) {
        const TimesheetColumn& column = geometry.columns.at(i);
        const TimesheetFontSpec font{TimesheetWeight::semibold, column.tabular,
                                     m_metrics.columnHeaderSize};
        m_texts.append(TimesheetText{geometry.place({column.title}, i, font, m_measurer),
                                     m_metrics.columnHeaderSize, TimesheetWeight::semibold,
                                     TimesheetInk::secondary, column.tabular, top,
                                     m_metrics.columnHeaderHeight});
        titles.append(column.title);
    }
    m_y = top + m_metrics.columnHeaderHeight;
    addRule(m_y);
    m_y += kAfterRule;
    m_blocks.append(TimesheetBlock{TimesheetBlockKind::columnHeader, m_pageNumber, top, m_y - top,
                                   titles.join(u' ')});
}

// Ordinary rows get padding and row line height, while both total kinds get no padding and use
// totalHeight per line. Every cell starts at the same text top. The height follows the tallest
// cell and y moves to the row's bottom, matching rowHeight and totalRowHeight since both use the
// same cells.
void TimesheetFlow::addRow(const TimesheetRowData& row, const ColumnGeometry& geometry,
                           TimesheetBlockKind kind, TimesheetWeight weight, double size) {
    const double top = m_y;
    const bool isRow = kind == TimesheetBlockKind::row;
    const double lineHeight = isRow ? m_metrics.rowLineHeight : m_metrics.totalHeight;
    const double textTop = isRow ? top + m_metrics.rowPadding : top;
    const QList<ColumnGeometry::Cell> cells =
        geometry.cells(row, !isRow, {weight, false, size}, m_measurer);
    qsizetype tallest = 1;
    for (const ColumnGeometry::Cell& cell : cells) {
        const bool tabular = geometry.columns.at(cell.column).tabular;
        m_texts.append(
            TimesheetText{geometry.place(cell.lines, cell.column, {weight, tabular, size},
                                         m_measurer, cell.boxWidth),
                          size, weight, TimesheetInk::ink, tabular, textTop, lineHeight});
        tallest = std::max(tallest, cell.lines.size());
    }
    const double height = (isRow ? 2 * m_metrics.rowPadding : 0.0) + lineHeight * double(tallest);
    m_y = top + height;
    m_blocks.append(TimesheetBlock{kind, m_pageNumber, top, height, row.blockLabel()});
}

// Measures what addFreeText would draw, without drawing: the wrapped line count times the size
// times 1.35.
double TimesheetFlow::freeTextHeight(const QString& string, TimesheetWeight weight,
                                     double size) const {
    const TimesheetFontSpec font{weight, false, size};
    return double(wrapTimesheetText(string, font, m_contentWidth, m_measurer).size()) * size *
           kFreeLineHeightFactor;
}

// Lays out one section: an optional heading, the column header, the rows, a rule, the total, then
// the section gap. The heading, the header and the first row move to a new page together. A row
// crossing the bottom limit opens a new page that repeats the column header. The last row goes
// over with the total unless it is the page's first.
void TimesheetFlow::addSection(const std::optional<QString>& heading,
                               const QList<TimesheetColumn>& columns,
                               const QList<TimesheetRowData>& rows, const TimesheetRowData& total,
                               double keptWithTotal) {
    ColumnGeometry geometry(columns, m_metrics, m_contentWidth);
    // Account text stays on one line only in sections that have a heading.
    geometry.accountOnOneLine = heading.has_value();
    // What has to follow the last row on its page: the rule, the total and what is kept with it.
    const double totalHeight =
        m_metrics.ruleGap + kAfterRule + geometry.totalRowHeight(total, m_measurer);
    const double afterLastRow = totalHeight + keptWithTotal;

    // A heading or column titles never stand alone at the foot of a page: what is reserved is
    // what is drawn, the heading's lines, the column titles with their rule and the first row
    // (with the total when that row is the last).
    const double headingHeight =
        heading ? freeTextHeight(*heading, TimesheetWeight::semibold, m_metrics.sectionHeadingSize)
                : 0.0;
    // Example: a heading of 20, a header of 18 + 4 and a first row of 30 that is also the last,
    // with 40 after it, reserve 112.
    double needed = headingHeight + m_metrics.columnHeaderHeight + kAfterRule;
    if (rows.isEmpty())
        needed += afterLastRow;
    else
        needed +=
            geometry.rowHeight(rows.first(), m_measurer) + (rows.size() == 1 ? afterLastRow : 0.0);
    // A section whose opening does not fit starts a new page. One taller than a page still starts
    // there and breaks between its rows later.
    if (m_y + needed > m_bottomLimit)
        startPage();

    if (heading) {
        m_y += addFreeText(*heading, TimesheetWeight::semibold, m_metrics.sectionHeadingSize,
                           TimesheetInk::ink, TimesheetBlockKind::sectionHeading);
    }
    addColumnHeader(geometry);

    int rowsOnPage = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TimesheetRowData& row = rows.at(i);
        const double height = geometry.rowHeight(row, m_measurer);
        const bool last = i == rows.size() - 1;
        // The last row goes over with the total rather than leave it alone on the next page;
        // the first row of a page stays, or its column titles would stand alone.
        const bool overflows =
            m_y + height > m_bottomLimit ||
            (last && rowsOnPage > 0 && m_y + height + afterLastRow > m_bottomLimit);
        // A new page repeats the column header but not the section heading.
        if (overflows) {
            startPage();
            addColumnHeader(geometry);
            rowsOnPage = 0;
        }
        addRow(row, geometry, TimesheetBlockKind::row, TimesheetWeight::regular, m_metrics.rowSize);
        ++rowsOnPage;
    }

    // The rule, the gap after it and the total can still cross the limit when the last row was the
    // first on its page, since the keep-together test above spares such a row.
    double ruleTop = m_y + m_metrics.ruleGap;
    if (ruleTop + kAfterRule + geometry.totalRowHeight(total, m_measurer) > m_bottomLimit) {
        startPage();
        addColumnHeader(geometry);
        ruleTop = m_y + m_metrics.ruleGap;
    }
    addRule(ruleTop);
    m_y = ruleTop + kAfterRule;
    addRow(total, geometry, TimesheetBlockKind::sectionTotal, TimesheetWeight::semibold,
           m_metrics.totalSize);
    // The section gap is added after every section, including the last, and addDocumentTotal adds
    // its own gap on top.
    m_y += m_metrics.sectionGap;
}

// The space the document total claims is the larger of two figures. One is a minimum: the gap, one
// total line, and two padded row lines when there is a note. The other is what is drawn: the gap,
// the rule spacing, the total row and the note's wrapped lines. Example: gap 12, total height 16,
// no note and a one-line total give max(28, 32) = 32.
double TimesheetFlow::documentTotalHeight(const QList<TimesheetColumn>& columns,
                                          const TimesheetRowData& total,
                                          const std::optional<QString>& note) const {
    const ColumnGeometry geometry(columns, m_metrics, m_contentWidth);
    // What the total needs at least (a note counted as two row lines), or what it draws when
    // that is more.
    const double reserved = m_metrics.documentTotalGap + m_metrics.totalHeight +
                            (note ? 2 * (m_metrics.rowLineHeight + m_metrics.rowPadding) : 0.0);
    const double drawn =
        m_metrics.documentTotalGap + kAfterRule + geometry.totalRowHeight(total, m_measurer) +
        (note ? kBeforeNote +
                    freeTextHeight(*note, TimesheetWeight::regular, m_metrics.generatedSize)
              : 0.0);
    return std::max(reserved, drawn);
}

// When the total fits, it follows the document total gap. Otherwise it opens a new page, the gap
// is dropped and the rule sits right below the running header. No column header is drawn for it.
void TimesheetFlow::addDocumentTotal(const QList<TimesheetColumn>& columns,
                                     const TimesheetRowData& total,
                                     const std::optional<QString>& note) {
    const ColumnGeometry geometry(columns, m_metrics, m_contentWidth);
    if (m_y + documentTotalHeight(columns, total, note) <= m_bottomLimit)
        m_y += m_metrics.documentTotalGap;
    else
        startPage();
    addRule(m_y);
    m_y += kAfterRule;
    addRow(total, geometry, TimesheetBlockKind::documentTotal, TimesheetWeight::semibold,
           m_metrics.totalSize);
    if (note) {
        m_y += kBeforeNote;
        m_y += addFreeText(*note, TimesheetWeight::regular, m_metrics.generatedSize,
                           TimesheetInk::secondary, TimesheetBlockKind::note);
    }
}

// Files the current page, then gives every page a footer line at a fixed height above the page
// bottom. The credit goes unwrapped at the left margin and "Page n of m" ends at the right margin.
// Only the page line is recorded as a footer block.
TimesheetLayout TimesheetFlow::finish() {
    m_pages.append(TimesheetPage{m_pageNumber, m_texts, m_rules, m_blocks});
    m_texts.clear();
    m_rules.clear();
    m_blocks.clear();

    // The count is taken after the last page is filed, so it includes that page.
    const qsizetype count = m_pages.size();
    const double top = m_pageSize.height() - kFooterFromBottom;
    const double size = m_metrics.footerSize;
    const double lineHeight = size * kFreeLineHeightFactor;
    const TimesheetFontSpec font{TimesheetWeight::regular, false, size};
    for (TimesheetPage& page : m_pages) {
        const QString pageLine = QStringLiteral("Page %1 of %2").arg(page.number).arg(count);
        // The page line is right-aligned by measuring it in the footer font and subtracting its
        // width from the content's right edge.
        const double pageLineX =
            m_metrics.margin + m_contentWidth - m_measurer.lineWidth(pageLine, font);
        page.texts.append(TimesheetText{{{m_footerCredit, m_metrics.margin, m_contentWidth}},
                                        size,
                                        TimesheetWeight::regular,
                                        TimesheetInk::secondary,
                                        false,
                                        top,
                                        lineHeight});
        page.texts.append(TimesheetText{{{pageLine, pageLineX, m_contentWidth}},
                                        size,
                                        TimesheetWeight::regular,
                                        TimesheetInk::secondary,
                                        false,
                                        top,
                                        lineHeight});
        page.blocks.append(
            TimesheetBlock{TimesheetBlockKind::footer, page.number, top, lineHeight, pageLine});
    }
    return TimesheetLayout{m_paper, m_metrics, m_pages, m_headerLine};
}

} // namespace marrowby
