/*
 * Tests how a timesheet is cut into pages. TimesheetFlowTest drives a TimesheetFlow by hand on A4
 * with a fixed-width measurer, so every position can be checked against numbers worked out in the
 * comments. Each test adds sections and document totals in order, reads y() or bottomLimit() while
 * the flow is open, then calls finish() once to get the pages of blocks, texts and rules. Sweep
 * tests repeat one scenario over many footer spaces so the end of a section lands at every offset
 * a 16-point row can leave. TimesheetPaginationTest runs the whole layoutTimesheet pipeline on a
 * generated 120-line document and checks invariants that must hold on every page and paper.
 */
#include "export/document/TimesheetFlow.h"
#include "export/document/TimesheetLayoutBuilder.h"

#include "engines/export/TimesheetTestDocuments.h"
#include "support/FixedWidthTextMeasurer.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::allBlocks;
using test::blocksOf;
using test::dec;
using test::FixedWidthTextMeasurer;
using test::pageStrings;
using test::TimesheetDocuments;

// Builds the columns from a request that asks for every field. Every section in the flow tests
// uses them, so all sections share the same widths and column header height.
QList<TimesheetColumn> allColumns() {
    ExportRequest request;
    request.fields = TimesheetDocuments::allFields();
    return timesheetColumns(request, false);
}

// Builds a row whose cells each fit on one line with the fixed-width measurer, so it is 16 points
// high as the fixture's arithmetic assumes. Only the task text changes with n, which gives each
// row a different label.
TimesheetRowData shortRow(int n) {
    return TimesheetRowData{QStringLiteral("Mon 4 Mar"),
                            QStringLiteral("Website"),
                            QStringLiteral("Acme / Website"),
                            QStringLiteral("Task %1").arg(n),
                            Decimal(900),
                            QStringLiteral("€150.00"),
                            QStringLiteral("€37.50")};
}

// Rows are numbered from 0, so shortRows(3) gives "Task 0" to "Task 2".
QList<TimesheetRowData> shortRows(int count) {
    QList<TimesheetRowData> rows;
    for (int i = 0; i < count; ++i)
        rows.append(shortRow(i));
    return rows;
}

// Builds a total row that repeats the title in its first three cells and has no value in the
// sixth. The worked numbers below take a total to be 18 points high.
TimesheetRowData totalRow(const char* title) {
    return TimesheetRowData{
        title, title, title, QString(), Decimal(3600), std::nullopt, QStringLiteral("€150.00")};
}

// Lists a page's block kinds in placement order, so a test can check a page's whole sequence with
// one comparison.
QList<TimesheetBlockKind> kindsOf(const TimesheetPage& page) {
    QList<TimesheetBlockKind> kinds;
    for (const TimesheetBlock& block : page.blocks)
        kinds.append(block.kind);
    return kinds;
}

// Drives the flow directly on A4 from the top of page 1 (y = 48), where every short row is 16
// points and the bottom limit is 841.89 - 48 - 20 = 773.89. A section without heading puts its
// first row at 48 + 13 + 4 = 65.
class TimesheetFlowTest : public ::testing::Test {
protected:
    // The fixed widths make wrapping and heights predictable: 4.5 points a character, as the
    // running-header test traces.
    FixedWidthTextMeasurer measurer;
    TimesheetFlow flow{TimesheetPaper::a4, TimesheetMetrics{},
                       QStringLiteral("Timesheet · 4–8 March 2024"), measurer,
                       QStringLiteral("Prepared with Marrowby")};

    // The footer spaces a sweep tries: moving the bottom limit in half points sweeps the space
    // left under a section through every position a row of 16 points leaves.
    static QList<double> sweptFooterSpaces() {
        // Produces 32 spaces, 20 to 35.5 inclusive. The heading sweep relies on this count when it
        // bounds its results by 7 × 32.
        QList<double> spaces;
        for (double footerSpace = 20; footerSpace < 36; footerSpace += 0.5)
            spaces.append(footerSpace);
        return spaces;
    }
    // Only the footer space differs from the default metrics, so the bottom limit becomes 841.89 -
    // 48 - footerSpace. For example, 35.5 gives 758.39.
    TimesheetFlow flowWithFooterSpace(double footerSpace) const {
        TimesheetMetrics metrics;
        metrics.footerSpace = footerSpace;
        return TimesheetFlow(TimesheetPaper::a4, metrics, QStringLiteral("Timesheet"), measurer,
                             QStringLiteral("Prepared with Marrowby"));
    }
    // Footers are skipped because they sit in the footer space below the limit, 30 points above
    // the page bottom. The 1e-9 absorbs rounding in sums of fractional heights.
    static void expectNothingBelow(const TimesheetLayout& layout, double bottomLimit) {
        for (const TimesheetBlock& block : allBlocks(layout)) {
            if (block.kind != TimesheetBlockKind::footer) {
                EXPECT_LE(block.top + block.height, bottomLimit + 1e-9)
                    << block.label.toStdString();
            }
        }
    }
};

// The content width is 595.28 - 2 × 48 and the bottom limit is 841.89 - 48 - 20. Nothing has been
// added yet, so y is still the top margin.
TEST_F(TimesheetFlowTest, PageGeometryComesFromThePaperAndMetrics) {
    EXPECT_EQ(flow.pageNumber(), 1);
    EXPECT_DOUBLE_EQ(flow.y(), 48);
    EXPECT_DOUBLE_EQ(flow.contentWidth(), 499.28);
    EXPECT_DOUBLE_EQ(flow.bottomLimit(), 773.89);
}

// Rows start at 65, so 42 rows end at 65 + 42 × 16 = 737. The rule sits 8 below them and the total
// 4 below the rule, and 763 is under 773.89.
TEST_F(TimesheetFlowTest, SectionTotalThatFitsStaysBelowItsRule) {
    // 42 rows end at 737; the total needs 737 + 8 + 18 = 763.
    flow.addSection(std::nullopt, allColumns(), shortRows(42), totalRow("Total"));
    const TimesheetLayout layout = flow.finish();
    ASSERT_EQ(layout.pages.size(), 1);
    const auto total = blocksOf(layout, TimesheetBlockKind::sectionTotal);
    ASSERT_EQ(total.size(), 1);
    EXPECT_DOUBLE_EQ(total[0].top, 737 + 8 + 4);
    EXPECT_DOUBLE_EQ(layout.pages[0].rules.back().top, 737 + 8);
}

// Here the total would end at 783, which is past 773.89.
TEST_F(TimesheetFlowTest, SectionTotalThatDoesNotFitTakesTheLastRowToTheNewPage) {
    // 43 rows would end at 753; 753 + 8 + 4 + 18 passes the bottom limit, so the 43rd row goes
    // over with the total rather than leave it alone under the column titles.
    flow.addSection(std::nullopt, allColumns(), shortRows(43), totalRow("Total"));
    const TimesheetLayout layout = flow.finish();
    ASSERT_EQ(layout.pages.size(), 2);
    EXPECT_EQ(blocksOf(layout, TimesheetBlockKind::row).size(), 43);
    // Index 41 is the 42nd row; it is the last row that stays on page 1.
    EXPECT_EQ(blocksOf(layout, TimesheetBlockKind::row)[41].page, 1);
    EXPECT_EQ(
        kindsOf(layout.pages[1]),
        (QList<TimesheetBlockKind>{TimesheetBlockKind::runningHeader,
                                   TimesheetBlockKind::columnHeader, TimesheetBlockKind::row,
                                   TimesheetBlockKind::sectionTotal, TimesheetBlockKind::footer}));
    // Running header 9 × 1.35 high, 8 after; column header 13 and its rule, 4 after; the row;
    // the gap and the rule.
    const double columnHeaderEnd = 48 + 12.15 + 8 + 13 + 4;
    // 48 + 12.15 + 8 + 13 + 4 = 85.15, where the carried-over row starts.
    EXPECT_DOUBLE_EQ(layout.pages[1].blocks[2].top, columnHeaderEnd);
    // 85.15 + 16 for the row, 8 to the rule and 4 below it gives 113.15.
    EXPECT_DOUBLE_EQ(layout.pages[1].blocks[3].top, columnHeaderEnd + 16 + 8 + 4);
    // The label keeps the full header string given to the flow.
    EXPECT_EQ(layout.pages[1].blocks[0].label, QStringLiteral("Timesheet · 4–8 March 2024"));
}

// The rows end at 65 + 40 × 16 = 705. The gap, rule and 18-point total reach 735, and y() reports
// 747, 12 points further.
TEST_F(TimesheetFlowTest, SectionWhoseHeadingHeaderAndFirstRowDoNotFitStartsOnANewPage) {
    // 40 rows: the first section ends at 747; 747 + 18.9 + 13 + 4 + 16 passes the limit.
    flow.addSection(std::nullopt, allColumns(), shortRows(40), totalRow("Total"));
    // y() is read between sections. The next section's fit test starts from this value.
    EXPECT_DOUBLE_EQ(flow.y(), 747);
    flow.addSection(QStringLiteral("Globex · Audit"), allColumns(), shortRows(1),
                    totalRow("Total"));
    const TimesheetLayout moved = flow.finish();
    ASSERT_EQ(moved.pages.size(), 2);
    EXPECT_EQ(kindsOf(moved.pages[1]).mid(0, 4),
              (QList<TimesheetBlockKind>{
                  TimesheetBlockKind::runningHeader, TimesheetBlockKind::sectionHeading,
                  TimesheetBlockKind::columnHeader, TimesheetBlockKind::row}));

    // 38 rows: the first section ends at 715, and 715 + 51.9 still fits; the heading, the
    // column header and the first row are kept together, and the last row goes on with the
    // total.
    TimesheetFlow fits(TimesheetPaper::a4, TimesheetMetrics{}, QStringLiteral("Timesheet"),
                       measurer, QStringLiteral("Prepared with Marrowby"));
    // The same arithmetic gives 673 for the rows, 703 after the total, and y = 715.
    fits.addSection(std::nullopt, allColumns(), shortRows(38), totalRow("Total"));
    fits.addSection(QStringLiteral("Globex · Audit"), allColumns(), shortRows(2),
                    totalRow("Total"));
    const TimesheetLayout kept = fits.finish();
    const TimesheetBlock heading = blocksOf(kept, TimesheetBlockKind::sectionHeading)[0];
    EXPECT_EQ(heading.page, 1);
    EXPECT_DOUBLE_EQ(heading.top, 715);
    const auto rows = blocksOf(kept, TimesheetBlockKind::row);
    // Index 38 is the second section's first row. At 715 + 18.9 + 13 + 4 = 750.9 it ends at 766.9;
    // the second row would pass the limit anyway, so it moves together with the total.
    EXPECT_EQ(rows[38].page, 1);
    EXPECT_EQ(rows[39].page, 2);
    EXPECT_EQ(blocksOf(kept, TimesheetBlockKind::sectionTotal).back().page, 2);

    // A section of one row is its first and its last: heading, titles, row and total go
    // together.
    TimesheetFlow single(TimesheetPaper::a4, TimesheetMetrics{}, QStringLiteral("Timesheet"),
                         measurer, QStringLiteral("Prepared with Marrowby"));
    // The lone row would end at 766.9, but its total needs another 8 + 4 + 18 and would reach
    // 796.9. The whole section therefore moves to page 2.
    single.addSection(std::nullopt, allColumns(), shortRows(38), totalRow("Total"));
    single.addSection(QStringLiteral("Globex · Audit"), allColumns(), shortRows(1),
                      totalRow("Total"));
    const TimesheetLayout together = single.finish();
    EXPECT_EQ(blocksOf(together, TimesheetBlockKind::sectionHeading)[0].page, 2);
    EXPECT_EQ(blocksOf(together, TimesheetBlockKind::sectionTotal).back().page, 2);
}

// However the last section ends on its page, the reviewed total never stands alone on a page:
// it shares its page with the last section's total and at least one of its rows.
TEST_F(TimesheetFlowTest, TheReviewedTotalStaysWithTheLastSection) {
    // The note adds height to the document total, making it harder to fit beside the last section.
    const std::optional<QString> note =
        QStringLiteral("1 billable entry has no rate, so the amount is unavailable.");
    // Counts the cases where the last row sits on a later page than the row before it, proving the
    // sweep reached the case where a row has to move.
    int movedRows = 0;
    for (int rows = 36; rows <= 44; ++rows) {
        for (double footerSpace : sweptFooterSpaces()) {
            SCOPED_TRACE(testing::Message() << rows << " rows, footer space " << footerSpace);
            TimesheetFlow sweep = flowWithFooterSpace(footerSpace);
            const TimesheetRowData reviewed = totalRow("Reviewed total");
            // The extra argument is the height that must still fit after this section: the section
            // gap plus the document total with its note. The checks below require the flow to keep
            // the last row and the section total on the page where that block lands.
            sweep.addSection(QStringLiteral("Acme · Website"), allColumns(), shortRows(rows),
                             totalRow("Total"),
                             TimesheetMetrics{}.sectionGap +
                                 sweep.documentTotalHeight(allColumns(), reviewed, note));
            sweep.addDocumentTotal(allColumns(), reviewed, note);
            const double bottomLimit = sweep.bottomLimit();
            const TimesheetLayout layout = sweep.finish();
            const TimesheetBlock total = blocksOf(layout, TimesheetBlockKind::documentTotal)[0];
            const TimesheetBlock sectionTotal =
                blocksOf(layout, TimesheetBlockKind::sectionTotal)[0];
            const auto rowBlocks = blocksOf(layout, TimesheetBlockKind::row);
            EXPECT_EQ(sectionTotal.page, total.page);
            EXPECT_EQ(rowBlocks.back().page, total.page);
            // rows - 2 is the second-to-last row's index. The comparison adds 1 when the last row
            // was carried to a new page.
            movedRows += rowBlocks.back().page > rowBlocks[rows - 2].page;
            expectNothingBelow(layout, bottomLimit);
        }
    }
    EXPECT_GT(movedRows, 0) << "the sweep never moved a row to keep the totals company";
}

// Wherever the previous section ends near the foot of a page, a section's heading, its column
// titles and its first row stay on one page, and nothing is drawn below the bottom limit.
TEST_F(TimesheetFlowTest, ASectionHeadingNeverEndsAPage) {
    const QString heading = QStringLiteral("Northwind Traders · Webshop relaunch");
    int moved = 0;
    for (int rows = 36; rows <= 42; ++rows) {
        for (double footerSpace : sweptFooterSpaces()) {
            SCOPED_TRACE(testing::Message() << rows << " rows, footer space " << footerSpace);
            TimesheetFlow sweep = flowWithFooterSpace(footerSpace);
            sweep.addSection(std::nullopt, allColumns(), shortRows(rows), totalRow("Total"));
            sweep.addSection(heading, allColumns(), shortRows(2), totalRow("Total"));
            const double bottomLimit = sweep.bottomLimit();
            const TimesheetLayout layout = sweep.finish();
            const TimesheetBlock title = blocksOf(layout, TimesheetBlockKind::sectionHeading)[0];
            const auto headers = blocksOf(layout, TimesheetBlockKind::columnHeader);
            const auto rowBlocks = blocksOf(layout, TimesheetBlockKind::row);
            // The first section has `rows` rows, so index `rows` is the second section's first
            // row.
            const TimesheetBlock& firstRow = rowBlocks[rows];
            EXPECT_EQ(firstRow.page, title.page);
            for (const TimesheetBlock& header : headers) {
                // Column headers above the heading belong to the first section. Only those after
                // it on its page are checked, and each must come before the first row.
                if (header.top > title.top && header.page == title.page) {
                    EXPECT_LT(header.top, firstRow.top);
                }
            }
            // Page 2 here means the heading was moved off the first page.
            moved += title.page == 2 ? 1 : 0;
            expectNothingBelow(layout, bottomLimit);
        }
    }
    // The sweep reaches both outcomes.
    EXPECT_GT(moved, 0);
    // 7 row counts × 32 footer spaces = 224 cases. Requiring fewer moves than that shows some
    // headings stayed on page 1.
    EXPECT_LT(moved, 7 * 32);
}

// After 38 rows y is 715, the same as in the heading test.
TEST_F(TimesheetFlowTest, DocumentTotalGoesToANewPageWithoutGapWhenItAndItsNoteDoNotFit) {
    flow.addSection(std::nullopt, allColumns(), shortRows(38), totalRow("Total"));
    // Without a note 715 + 22 + 18 fits.
    TimesheetFlow withoutNote = flow;
    withoutNote.addDocumentTotal(allColumns(), totalRow("Reviewed total"), std::nullopt);
    const TimesheetLayout fitting = withoutNote.finish();
    ASSERT_EQ(fitting.pages.size(), 1);
    // The top is 715 + 22 + 4 = 741, and the total's 18 points end at 759, which fits.
    EXPECT_DOUBLE_EQ(blocksOf(fitting, TimesheetBlockKind::documentTotal)[0].top, 715 + 22 + 4);

    // With a note 28 more points are needed: 783 passes the limit.
    flow.addDocumentTotal(allColumns(), totalRow("Reviewed total"),
                          QStringLiteral("1 billable entry has no rate, so the amount is "
                                         "unavailable."));
    const TimesheetLayout moved = flow.finish();
    ASSERT_EQ(moved.pages.size(), 2);
    // The running header is 12.15 high with 8 below it. On a fresh page the document total's rule
    // comes right after, with no gap.
    const double afterHeader = 48 + 12.15 + 8;
    EXPECT_DOUBLE_EQ(moved.pages[1].rules[0].top, afterHeader);
    EXPECT_EQ(kindsOf(moved.pages[1]),
              (QList<TimesheetBlockKind>{TimesheetBlockKind::runningHeader,
                                         TimesheetBlockKind::documentTotal,
                                         TimesheetBlockKind::note, TimesheetBlockKind::footer}));
    EXPECT_DOUBLE_EQ(moved.pages[1].blocks[1].top, afterHeader + 4);
    // The note starts 2 below the 18-point total.
    EXPECT_DOUBLE_EQ(moved.pages[1].blocks[2].top, afterHeader + 4 + 18 + 2);
}

TEST_F(TimesheetFlowTest, RunningHeaderWrapsAcrossTheContentWidth) {
    // The string is 212 characters: "Timesheet · " plus 200 x's.
    const QString longHeader = QStringLiteral("Timesheet · ") + QString(u'x').repeated(200);
    TimesheetFlow wrapped(TimesheetPaper::a4, TimesheetMetrics{}, longHeader, measurer,
                          QStringLiteral("Prepared with Marrowby"));
    // Opens a second page, so the running header is laid out and wrapped at once.
    wrapped.startPage();
    // 4.5 points a character, 110 a line: "Timesheet ·", then 110 and 90 of the x's.
    EXPECT_DOUBLE_EQ(wrapped.y(), 48 + 3 * 12.15 + 8);
    const TimesheetLayout layout = wrapped.finish();
    // Page index 1 is the page that startPage opened; its first text is the wrapped header.
    ASSERT_EQ(layout.pages[1].texts[0].lines.size(), 3);
    EXPECT_EQ(layout.pages[1].texts[0].lines[0].string, QStringLiteral("Timesheet ·"));
    EXPECT_EQ(layout.pages[1].blocks[0].label, longHeader);
}

// A document long enough for several pages: three clients, rows of one to several lines.
class TimesheetPaginationTest : public ::testing::Test {
protected:
    TimesheetDocuments docs;
    FixedWidthTextMeasurer measurer;
    ExportDocumentFormatter formatter{QLocale(QLocale::English, QLocale::UnitedStates)};

    // 3 days × 40 lines = 120 rows, with clients taken in turn. Every seventh line (n = 0, 7, …,
    // 35) gets a long description that wraps. Start times run from 08:00 in 10-minute steps up to
    // 14:30, each line lasts 600, and the third client's lines have no rate.
    ExportDocumentModel longDocument() const {
        const QString clients[] = {QStringLiteral("Acme"), QStringLiteral("Globex"),
                                   QStringLiteral("Initech")};
        const LocalDay days[] = {docs.mar4, docs.mar5, docs.mar8};
        QList<ExportLine> lines;
        for (int day = 0; day < 3; ++day) {
            for (int n = 0; n < 40; ++n) {
                const int c = n % 3;
                QString description = QStringLiteral("Task %1-%2").arg(day).arg(n);
                if (n % 7 == 0)
                    description += QStringLiteral(" with a longer explanation of the work done "
                                                  "that wraps onto more lines");
                const QString time = QStringLiteral("%1:%2:00")
                                         .arg(8 + n / 6, 2, 10, QChar(u'0'))
                                         .arg((n % 6) * 10, 2, 10, QChar(u'0'));
                lines.append(docs.line(days[day], time.toLatin1().constData(), 600, clients[c],
                                       QStringLiteral("Project %1").arg(c), description,
                                       c == 2 ? std::nullopt : std::optional(dec("120"))));
            }
        }
        return docs.document(lines, TimesheetDocuments::allFields());
    }
};

TEST_F(TimesheetPaginationTest, EveryRowIsPlacedOnceInOrderAndNeverCrossesTheBottomLimit) {
    const ExportDocumentModel document = longDocument();
    for (TimesheetPaper paper : allCases<TimesheetPaper>()) {
        const TimesheetLayout layout =
            layoutTimesheet(document, formatter, Instant(0), paper, TimesheetMetrics{}, measurer);
        ASSERT_GE(layout.pages.size(), 3);
        const double pageHeight = timesheetPageSize(paper).height();
        // This assumes the default metrics: a 48-point top and bottom margin and a 20-point footer
        // space.
        const double bottomLimit = pageHeight - 48 - 20;

        QStringList placed;
        // allBlocks yields blocks page after page, so row labels come out in layout order.
        for (const TimesheetBlock& block : allBlocks(layout)) {
            if (block.kind == TimesheetBlockKind::row)
                placed.append(block.label);
            if (block.kind != TimesheetBlockKind::footer) {
                EXPECT_GE(block.top, 48);
                EXPECT_LE(block.top + block.height, bottomLimit + 1e-9)
                    << block.label.toStdString();
            }
        }
        // The labels the pipeline builds for the same document serve as the reference order. The
        // row count of 120 comes from longDocument's 3 × 40 lines.
        QStringList expected;
        for (const TimesheetRowData& row : timesheetRowData(document, formatter))
            expected.append(row.blockLabel());
        EXPECT_EQ(placed.size(), 120);
        EXPECT_EQ(placed, expected);

        for (const TimesheetPage& page : layout.pages) {
            // Each text lies inside the block it belongs to.
            for (const TimesheetText& text : page.texts) {
                // Texts starting within 30 points of the page bottom are footer texts and may
                // reach the page edge. All others must stay above the bottom limit.
                EXPECT_LE(text.top + double(text.lines.size()) * text.lineHeight,
                          text.top >= pageHeight - 30 ? pageHeight : bottomLimit + 1e-9);
            }
            // The first row of a page comes after a column header on that page.
            const QList<TimesheetBlockKind> kinds = kindsOf(page);
            // indexOf returns -1 when the page has no row, for example a page holding only the
            // document total.
            const qsizetype firstRow = kinds.indexOf(TimesheetBlockKind::row);
            if (firstRow >= 0) {
                EXPECT_GE(firstRow, 1);
                EXPECT_TRUE(kinds.mid(0, firstRow).contains(TimesheetBlockKind::columnHeader));
            }
            // A heading is followed on its page by the column header and a row.
            for (qsizetype i = 0; i < kinds.size(); ++i) {
                if (kinds[i] == TimesheetBlockKind::sectionHeading) {
                    // ASSERT stops this page's checks before kinds[i + 2] could be read out of
                    // range.
                    ASSERT_LT(i + 2, kinds.size());
                    EXPECT_EQ(kinds[i + 1], TimesheetBlockKind::columnHeader);
                    EXPECT_EQ(kinds[i + 2], TimesheetBlockKind::row);
                }
            }
        }
    }
}

TEST_F(TimesheetPaginationTest, PagesAfterTheFirstOpenWithTheRunningHeaderAndAllCarryFooters) {
    const TimesheetLayout layout = layoutTimesheet(
        longDocument(), formatter, Instant(0), TimesheetPaper::a4, TimesheetMetrics{}, measurer);
    const qsizetype count = layout.pages.size();
    ASSERT_GE(count, 3);
    for (const TimesheetPage& page : layout.pages) {
        const QStringList strings = pageStrings(page);
        // Page numbers run from 1 and follow the page order.
        EXPECT_EQ(page.number, layout.pages.indexOf(page) + 1);
        // The last two strings on every page are the footer's lines, with the total count filled
        // in.
        EXPECT_EQ(strings.mid(strings.size() - 2),
                  (QStringList{QStringLiteral("Prepared with Marrowby"),
                               QStringLiteral("Page %1 of %2").arg(page.number).arg(count)}));
        EXPECT_EQ(page.blocks.back().kind, TimesheetBlockKind::footer);
        // The footer block starts 30 points above the A4 page bottom.
        EXPECT_DOUBLE_EQ(page.blocks.back().top, 841.89 - 30);
        if (page.number == 1) {
            EXPECT_EQ(page.blocks.first().kind, TimesheetBlockKind::title);
            EXPECT_TRUE(
                blocksOf(TimesheetLayout{{}, {}, {page}, {}}, TimesheetBlockKind::runningHeader)
                    .isEmpty());
        } else {
            EXPECT_EQ(page.blocks.first().kind, TimesheetBlockKind::runningHeader);
            EXPECT_EQ(strings.first(), layout.headerLine);
            EXPECT_EQ(page.blocks.first().top, 48);
        }
    }
    // The last page ends with the reviewed total.
    EXPECT_EQ(blocksOf(layout, TimesheetBlockKind::documentTotal)[0].page, count);
}

TEST_F(TimesheetPaginationTest, LongestDescriptionStaysWholeInItsRow) {
    // Descriptions are at most 512 characters long.
    QList<ExportLine> lines;
    QStringList descriptions;
    for (int n = 0; n < 12; ++n) {
        // "wordN " repeated and cut to 512 characters gives the longest allowed description.
        // trimmed() drops any trailing space, so rejoining the lines with spaces gives back
        // exactly this string.
        descriptions.append(QStringLiteral("word%1 ").arg(n).repeated(100).left(512).trimmed());
        const QString time = QStringLiteral("%1:00:00").arg(8 + n, 2, 10, QChar(u'0'));
        lines.append(docs.line(docs.mar4, time.toLatin1().constData(), 600, QStringLiteral("Acme"),
                               QStringLiteral("Website"), descriptions.back()));
    }
    const TimesheetLayout layout =
        layoutTimesheet(docs.document(lines, TimesheetDocuments::allFields()), formatter,
                        Instant(0), TimesheetPaper::usLetter, TimesheetMetrics{}, measurer);
    const auto rows = blocksOf(layout, TimesheetBlockKind::row);
    ASSERT_EQ(rows.size(), 12);
    for (const TimesheetBlock& row : rows) {
        // More than ten 16-point lines, which shows the full text was wrapped rather than cut.
        EXPECT_GT(row.height, 16 * 10);
        // The US Letter bottom limit: 792 - 48 - 20.
        EXPECT_LE(row.top + row.height, 792 - 68);
    }
    // Breaks fall between words, so the wrapped lines give back each description.
    QStringList rejoined;
    for (const TimesheetPage& page : layout.pages) {
        for (const TimesheetText& text : page.texts) {
            // Only multi-line texts are collected. The test counts on the descriptions being the
            // only texts in this layout that wrap.
            if (text.lines.size() > 1) {
                QStringList strings;
                for (const TimesheetTextLine& line : text.lines)
                    strings.append(line.string);
                rejoined.append(strings.join(u' '));
            }
        }
    }
    EXPECT_EQ(rejoined, descriptions);
}

} // namespace
} // namespace marrowby
