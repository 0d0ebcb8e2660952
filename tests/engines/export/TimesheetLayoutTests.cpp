/*
 * Checks the timesheet export layout from column planning to positioned page content: which
 * columns the selected fields produce, how wide they are, how cell text wraps, which paper a
 * locale gets, and where layoutTimesheet places blocks and texts. Every layout runs through the
 * fixture's `layout` helper with default metrics and a fixed-width measurer, so widths follow from
 * character counts: the tests' own numbers use 5 points a character at size 10 and 4.5 at size 9.
 * Results are read back as blocks (kind, top, height, label, 1-based page) and as texts whose top
 * falls inside a block. The one test that changes the default QLocale sets it back to US English
 * before it ends.
 */
#include "export/document/TimesheetFlow.h"
#include "export/document/TimesheetLayoutBuilder.h"
#include "export/document/TimesheetPaper.h"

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

// Flattens a column plan into one comparable string, e.g. "date:Date:64:left" or
// "duration:Duration:52:right#". The chained arg calls fill %1 and %2 first, then %3 with the
// width, then %4 and %5; "#" marks a tabular column, and a width of 0 marks the flexible column.
QString columnPlanText(const QList<TimesheetColumn>& columns) {
    QStringList parts;
    for (const TimesheetColumn& column : columns) {
        parts.append(QStringLiteral("%1:%2:%3:%4%5")
                         .arg(rawValue(column.cell), column.title)
                         .arg(column.width)
                         .arg(rawValue(column.align), column.tabular ? QStringLiteral("#") : ""));
    }
    return parts.join(u", ");
}

// The cases show which column is flexible: the description if present, else the account, else the
// date; a plan of duration alone has none. A single client renames the account column "Project".
// Fields that plan no column, as in the last case, leave the plan empty.
TEST(TimesheetColumnsTest, PlansColumnsFromTheFieldsWithOneFlexibleColumn) {
    struct Case {
        const char* name;
        ExportFieldSet fields;
        bool singleClient;
        const char* expected;
    };
    const Case cases[] = {
        {"all fields, several clients", TimesheetDocuments::allFields(), false,
         "date:Date:64:left, account:Client / Project:110:left, description:Description:0:left, "
         "duration:Duration:52:right#, rate:Rate:56:right#, amount:Amount:66:right#"},
        {"all fields, one client", TimesheetDocuments::allFields(), true,
         "date:Date:64:left, account:Project:110:left, description:Description:0:left, "
         "duration:Duration:52:right#, rate:Rate:56:right#, amount:Amount:66:right#"},
        {"no description: the account column is flexible",
         {true, true, false, true, false, false, false, false},
         false,
         "date:Date:64:left, account:Client / Project:0:left, duration:Duration:52:right#"},
        {"project with description",
         {false, false, true, false, false, true, false, false},
         true,
         "account:Project:110:left, description:Description:0:left"},
        {"only duration: nothing is flexible",
         {false, false, false, true, false, false, false, false},
         false,
         "duration:Duration:52:right#"},
        {"date and duration: the date is flexible",
         {true, false, false, true, false, false, false, false},
         false,
         "date:Date:0:left, duration:Duration:52:right#"},
        {"time of day and billable state plan no column",
         {false, false, false, false, true, false, true, false},
         false,
         ""},
    };
    // Each case starts from a fresh request with only its fields set, and streams the case name so
    // a failure says which plan broke.
    for (const Case& c : cases) {
        ExportRequest request;
        request.fields = c.fields;
        EXPECT_EQ(columnPlanText(timesheetColumns(request, c.singleClient)),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST(TimesheetColumnsTest, FlexibleColumnTakesTheRestOfTheContentWidthButAtLeast80Points) {
    ExportRequest request;
    request.fields = TimesheetDocuments::allFields();
    const auto columns = timesheetColumns(request, false);

    // A4 content width is 595.28 less two 48-point margins, 499.28. The five fixed columns take 64
    // + 110 + 52 + 56 + 66 = 348, leaving 151.28 for the description; origins add the widths up
    // from 48, so the amount column ends at 547.28, the right margin.
    const ColumnGeometry a4(columns, TimesheetMetrics{}, 595.28 - 96);
    ASSERT_EQ(a4.widths.size(), 6);
    EXPECT_NEAR(a4.widths[2], 151.28, 1e-9);
    const double origins[] = {48, 112, 222, 373.28, 425.28, 481.28};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a4.origins[i], origins[i], 1e-9) << i;

    // Narrow content: the flexible column keeps 80 points and the table overflows.
    const ColumnGeometry narrow(columns, TimesheetMetrics{}, 200);
    // 200 points cannot hold 348 fixed points plus 80, so the flexible column is clamped to 80 and
    // the table's right edge lands at 476, past the content.
    EXPECT_EQ(narrow.widths[2], 80);
    EXPECT_NEAR(narrow.origins[5] + narrow.widths[5], 48 + 348 + 80, 1e-9);

    request.fields.includesDescription = false;
    const ColumnGeometry accountFlexible(timesheetColumns(request, false), TimesheetMetrics{},
                                         612 - 96);
    // On Letter the content is 612 − 96 = 516; with the description gone the account column takes
    // the flexible role and gets 516 less the other four fixed columns, 278.
    EXPECT_NEAR(accountFlexible.widths[1], 516 - 64 - 52 - 56 - 66, 1e-9);
}

TEST(TimesheetColumnsTest, RowHeightGrowsWithTheWrappedFlexibleText) {
    const FixedWidthTextMeasurer measurer;
    ExportRequest request;
    request.fields = {false, false, false, true, false, false, false, false};
    const ColumnGeometry durationOnly(timesheetColumns(request, false), TimesheetMetrics{}, 499.28);
    // A row with nothing to wrap is one 12-point line plus 2 points of padding above and below,
    // 16.
    EXPECT_EQ(durationOnly.rowHeight(TimesheetRowData{}, measurer), 16);

    // Description column of 151.28 points: 30 characters of 5 points per line.
    request.fields = TimesheetDocuments::allFields();
    const ColumnGeometry all(timesheetColumns(request, false), TimesheetMetrics{}, 499.28);
    TimesheetRowData row;
    row.description = QStringLiteral("short");
    EXPECT_EQ(all.rowHeight(row, measurer), 16);
    row.description = QString(QStringLiteral("word ")).repeated(14).trimmed(); // 69 characters
    // The 14 words wrap to three lines, so the height becomes the 4 points of padding plus three
    // 12-point lines, 40.
    EXPECT_EQ(all.rowHeight(row, measurer), 2 * 2 + 3 * 12);
}

// Test measurer that always suggests a break at position 0 and measures every line as zero wide,
// to check that wrapping ends when the engine offers no usable break.
class ZeroBreakMeasurer final : public TimesheetTextMeasuring {
public:
    qsizetype suggestedLineBreak(const QString&, qsizetype, double,
                                 const TimesheetFontSpec&) const override {
        return 0;
    }
    double lineWidth(const QString&, const TimesheetFontSpec&) const override { return 0; }
};

TEST(TimesheetWrapTest, BreaksAtSpacesOrInsideLongWordsAndTrimsEveryLine) {
    const FixedWidthTextMeasurer measurer;
    const TimesheetFontSpec font{TimesheetWeight::regular, false, 10}; // 5 points a character

    // Empty text still yields one empty line, so callers can always count on at least one line.
    EXPECT_EQ(wrapTimesheetText(QString(), font, 50, measurer), QStringList{QString()});
    // A width of 0 returns the text as given, spaces included: no wrapping and no trimming.
    EXPECT_EQ(wrapTimesheetText(QStringLiteral("  as is  "), font, 0, measurer),
              QStringList{QStringLiteral("  as is  ")});
    // At 5 points a character, 50 points hold 10 characters: "alpha beta" fits exactly, while
    // "gamma delta" needs 11 and breaks at its space.
    EXPECT_EQ(wrapTimesheetText(QStringLiteral("alpha beta gamma delta"), font, 50, measurer),
              (QStringList{QStringLiteral("alpha beta"), QStringLiteral("gamma"),
                           QStringLiteral("delta")}));
    // A word longer than the width has no space to break at and is cut after 10 characters.
    EXPECT_EQ(wrapTimesheetText(QStringLiteral("abcdefghijklmnop"), font, 50, measurer),
              (QStringList{QStringLiteral("abcdefghij"), QStringLiteral("klmnop")}));
    EXPECT_EQ(wrapTimesheetText(QStringLiteral(" fits "), font, 50, measurer),
              QStringList{QStringLiteral("fits")});
    // An engine that suggests nothing leaves the rest on one line.
    EXPECT_EQ(wrapTimesheetText(QStringLiteral(" all of it "), font, 10, ZeroBreakMeasurer()),
              QStringList{QStringLiteral("all of it")});
}

// Duration 5400 renders as "1h 30m", so it counts seconds; a missing rate leaves the rate cell
// empty. The block label joins the date and "Homepage" with an em dash and, once the date is
// cleared, falls back to "Website".
TEST(TimesheetRowDataTest, CellTextsAndBlockLabels) {
    TimesheetRowData row{QStringLiteral("Mon 4 Mar"),
                         QStringLiteral("Website"),
                         QString(),
                         QStringLiteral("Homepage"),
                         Decimal(5400),
                         std::nullopt,
                         QStringLiteral("€225.00")};
    EXPECT_EQ(row.cellText(TimesheetCell::account), QStringLiteral("Website"));
    EXPECT_EQ(row.cellText(TimesheetCell::duration), QStringLiteral("1h 30m"));
    EXPECT_EQ(row.cellText(TimesheetCell::rate), QString());
    EXPECT_EQ(row.cellText(TimesheetCell::amount), QStringLiteral("€225.00"));
    EXPECT_EQ(row.blockLabel(), QStringLiteral("Mon 4 Mar — Homepage"));
    // With an account text set, the account cell shows it instead of the project alone.
    row.account = QStringLiteral("Acme / Website");
    EXPECT_EQ(row.cellText(TimesheetCell::account), QStringLiteral("Acme / Website"));
    row.dateText.clear();
    EXPECT_EQ(row.blockLabel(), QStringLiteral("Website"));
}

// Client and project join with " / ", except that a single client drops the client and keeps the
// project; the client alone stands whatever singleClient says; neither field gives empty text.
TEST(TimesheetRowDataTest, AccountTextFollowsTheClientAndProjectFields) {
    struct Case {
        bool client, project, singleClient;
        const char* expected;
    };
    const Case cases[] = {
        {false, false, false, ""},       {false, false, true, ""},
        {true, true, true, "Website"},   {false, true, true, "Website"},
        {false, true, false, "Website"}, {true, true, false, "Acme / Website"},
        {true, false, false, "Acme"},    {true, false, true, "Acme"},
    };
    for (const Case& c : cases) {
        ExportFieldSet fields;
        fields.includesClient = c.client;
        fields.includesProject = c.project;
        // The flags are streamed on failure, since the cases have no names.
        EXPECT_EQ(timesheetAccountText(fields, c.singleClient, QStringLiteral("Acme"),
                                       QStringLiteral("Website")),
                  QString::fromUtf8(c.expected))
            << c.client << c.project << c.singleClient;
    }
}

TEST(TimesheetPaperTest, LetterForItsRegionsAndA4Elsewhere) {
    // The United States, Canada in either language, Mexico, the Philippines and Chile get Letter;
    // the other locales here, and the C locale, get A4.
    const std::pair<const char*, TimesheetPaper> cases[] = {
        {"en_US", TimesheetPaper::usLetter},  {"en_CA", TimesheetPaper::usLetter},
        {"fr_CA", TimesheetPaper::usLetter},  {"es_MX", TimesheetPaper::usLetter},
        {"fil_PH", TimesheetPaper::usLetter}, {"es_CL", TimesheetPaper::usLetter},
        {"de_DE", TimesheetPaper::a4},        {"en_GB", TimesheetPaper::a4},
        {"es_ES", TimesheetPaper::a4},
    };
    for (const auto& [name, paper] : cases)
        EXPECT_EQ(timesheetPaperForLocale(QLocale(QString::fromLatin1(name))), paper) << name;
    EXPECT_EQ(timesheetPaperForLocale(QLocale::c()), TimesheetPaper::a4);

    EXPECT_EQ(timesheetPaperLocaleDefault(), TimesheetPaper::usLetter); // tests run in en_US
    // The locale default follows QLocale's default. Resetting it afterwards keeps later tests in
    // US English; EXPECT does not abort, so the reset runs even when the check above fails.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(timesheetPaperLocaleDefault(), TimesheetPaper::a4);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Page sizes are in points: A4 is 595.28 × 841.89, Letter 612 × 792.
    EXPECT_EQ(timesheetPageSize(TimesheetPaper::a4), QSizeF(595.28, 841.89));
    EXPECT_EQ(timesheetPageSize(TimesheetPaper::usLetter), QSizeF(612, 792));
    EXPECT_EQ(fromRawValue<TimesheetPaper>(u"usLetter"), TimesheetPaper::usLetter);
    EXPECT_EQ(fromRawValue<TimesheetBlockKind>(u"runningHeader"),
              TimesheetBlockKind::runningHeader);
    EXPECT_EQ(allCases<TimesheetBlockKind>().size(), 11u);
}

// Shared setup: a US English formatter for dates, durations and money, and a fixed generation
// instant that renders as "Generated 9 March 2024".
class TimesheetLayoutTest : public ::testing::Test {
protected:
    TimesheetDocuments docs;
    FixedWidthTextMeasurer measurer;
    ExportDocumentFormatter formatter{QLocale(QLocale::English, QLocale::UnitedStates)};
    Instant generatedAt = test::instantAt("2024-03-09T10:00:00", "Europe/Berlin");

    // Defaults to A4, so unless a test names a paper its numbers use the 499.28-point A4 content
    // width.
    TimesheetLayout layout(const ExportDocumentModel& document,
                           TimesheetPaper paper = TimesheetPaper::a4) {
        return layoutTimesheet(document, formatter, generatedAt, paper, TimesheetMetrics{},
                               measurer);
    }

    // Two clients: Acme's Website at 150 an hour, billed to the nearest 6 minutes; Globex's
    // Audit without a rate.
    QList<ExportLine> twoClients() const {
        const auto nearest6 = RoundingPolicy::nearestSixMinutes;
        // Durations are 1h 30m, 30m and 30m. Acme holds two lines at 150 (2h, €300.00); the Globex
        // line has neither a rate nor a description.
        return {
            docs.line(docs.mar4, "09:00", 5400, QStringLiteral("Acme"), QStringLiteral("Website"),
                      QStringLiteral("Homepage"), dec("150"), nearest6),
            docs.line(docs.mar4, "13:00", 1800, QStringLiteral("Globex"), QStringLiteral("Audit"),
                      std::nullopt),
            docs.line(docs.mar5, "09:00", 1800, QStringLiteral("Acme"), QStringLiteral("Website"),
                      QStringLiteral("Menu"), dec("150"), nearest6),
        };
    }

    // The strings of the texts whose top lies within `block`.
    static QStringList stringsIn(const TimesheetPage& page, const TimesheetBlock& block) {
        // The range is half-open, so a text starting exactly where the next block begins belongs
        // to the next block. Strings come in page.texts order.
        QStringList strings;
        for (const TimesheetText& text : page.texts) {
            if (text.top >= block.top && text.top < block.top + block.height) {
                for (const TimesheetTextLine& line : text.lines)
                    strings.append(line.string);
            }
        }
        return strings;
    }
};

// Even with no lines the page keeps its title, period, generated line, a zero reviewed total and
// the footer. Durations render as "0m" and money as "€0.00"; with no lines there is no rounding
// subtitle, no section and no column header.
TEST_F(TimesheetLayoutTest, DetailedDocumentWithoutLinesHasTitleReviewedTotalAndOneFooter) {
    const TimesheetLayout result =
        layout(docs.document({}, TimesheetDocuments::allFields()), TimesheetPaper::a4);

    ASSERT_EQ(result.pages.size(), 1);
    const TimesheetPage& page = result.pages[0];
    QList<TimesheetBlockKind> kinds;
    for (const TimesheetBlock& block : page.blocks)
        kinds.append(block.kind);
    EXPECT_EQ(kinds, (QList<TimesheetBlockKind>{
                         TimesheetBlockKind::title, TimesheetBlockKind::subtitle,
                         TimesheetBlockKind::generated, TimesheetBlockKind::documentTotal,
                         TimesheetBlockKind::footer}));
    EXPECT_EQ(pageStrings(page), (QStringList{"Timesheet", "4–8 March 2024",
                                              "Generated 9 March 2024", "Reviewed total", "0m",
                                              "€0.00", "Prepared with Marrowby", "Page 1 of 1"}));
    // The running header line joins title and period with " · ".
    EXPECT_EQ(result.headerLine, QStringLiteral("Timesheet · 4–8 March 2024"));
    EXPECT_EQ(page.blocks[4].label, QStringLiteral("Page 1 of 1"));
}

TEST_F(TimesheetLayoutTest, TitleBlockStacksItsLinesWithTheirGaps) {
    const TimesheetLayout result =
        layout(docs.document(twoClients(), TimesheetDocuments::allFields()));
    const auto& blocks = result.pages[0].blocks;
    // Title 22 × 1.35, 2 after; subtitle and rounding line 11 × 1.35 each, then 2; generated
    // line 9 × 1.35, then 10.
    EXPECT_EQ(blocks[0].kind, TimesheetBlockKind::title);
    // Title is 22 × 1.35 = 29.7 tall from the 48-point top margin, so the first subtitle starts at
    // 79.7; two 14.85 subtitles and a 2-point gap put the generated line at 111.4, and 12.15 + 10
    // more put the first heading at 133.55.
    EXPECT_DOUBLE_EQ(blocks[0].top, 48);
    EXPECT_DOUBLE_EQ(blocks[1].top, 48 + 29.7 + 2);
    EXPECT_EQ(blocks[1].label, QStringLiteral("4–8 March 2024"));
    EXPECT_EQ(blocks[2].kind, TimesheetBlockKind::subtitle);
    EXPECT_EQ(blocks[2].label, QStringLiteral("Billed to the nearest 6 minutes"));
    EXPECT_DOUBLE_EQ(blocks[3].top, 48 + 29.7 + 2 + 2 * 14.85 + 2);
    EXPECT_EQ(blocks[3].kind, TimesheetBlockKind::generated);
    EXPECT_EQ(blocks[4].kind, TimesheetBlockKind::sectionHeading);
    EXPECT_DOUBLE_EQ(blocks[4].top, blocks[3].top + 12.15 + 10);
}

// Shows the grouping: rows are ordered by section, not by date, so the 13:00 Globex row of 4 March
// comes after Acme's 5 March row.
TEST_F(TimesheetLayoutTest, DetailedSectionsHaveHeadingsRowsTotalsAndTheReviewedTotalWithNote) {
    const TimesheetLayout result =
        layout(docs.document(twoClients(), TimesheetDocuments::allFields()));
    ASSERT_EQ(result.pages.size(), 1);
    const TimesheetPage& page = result.pages[0];

    const auto headings = blocksOf(result, TimesheetBlockKind::sectionHeading);
    ASSERT_EQ(headings.size(), 2);
    // Section headings join client and project with " · "; the column header's label is the column
    // titles joined with spaces.
    EXPECT_EQ(headings[0].label, QStringLiteral("Acme · Website"));
    EXPECT_EQ(headings[1].label, QStringLiteral("Globex · Audit"));
    EXPECT_EQ(blocksOf(result, TimesheetBlockKind::columnHeader)[0].label,
              QStringLiteral("Date Client / Project Description Duration Rate Amount"));

    const auto rows = blocksOf(result, TimesheetBlockKind::row);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].label, QStringLiteral("Mon 4 Mar — Homepage"));
    EXPECT_EQ(stringsIn(page, rows[0]), (QStringList{"Mon 4 Mar", "Acme / Website", "Homepage",
                                                     "1h 30m", "€150.00", "€225.00"}));
    EXPECT_EQ(rows[1].label, QStringLiteral("Tue 5 Mar — Menu"));
    // Without a description the row shows its project; without a rate, dashes.
    EXPECT_EQ(stringsIn(page, rows[2]),
              (QStringList{"Mon 4 Mar", "Globex / Audit", "Audit", "30m", "—", "—"}));

    const auto totals = blocksOf(result, TimesheetBlockKind::sectionTotal);
    ASSERT_EQ(totals.size(), 2);
    // Acme's total is 1.5h + 0.5h at 150 = €300.00. A duration of a whole hour keeps its minutes
    // ("2h 00m"), while one under an hour drops the hours ("30m").
    EXPECT_EQ(stringsIn(page, totals[0]), (QStringList{"Total", "2h 00m", "€300.00"}));
    EXPECT_EQ(stringsIn(page, totals[1]), (QStringList{"Total", "30m", "— (rate not set)"}));

    const auto documentTotal = blocksOf(result, TimesheetBlockKind::documentTotal);
    ASSERT_EQ(documentTotal.size(), 1);
    // One billable line without a rate makes the reviewed amount a dash, and the note gives the
    // known €300.00 instead.
    EXPECT_EQ(stringsIn(page, documentTotal[0]), (QStringList{"Reviewed total", "2h 30m", "—"}));
    const auto note = blocksOf(result, TimesheetBlockKind::note);
    ASSERT_EQ(note.size(), 1);
    EXPECT_EQ(note[0].label, QStringLiteral("1 billable entry has no rate, so the amount is "
                                            "unavailable. Known subtotal: €300.00."));
    // The note's top is the total's top plus 18 and then 2 points.
    EXPECT_DOUBLE_EQ(note[0].top, documentTotal[0].top + 18 + 2);
}

TEST_F(TimesheetLayoutTest, RowTextsSitInTheirColumnsAndRightAlignedTextsEndAtTheColumnEdge) {
    const TimesheetLayout result =
        layout(docs.document(twoClients(), TimesheetDocuments::allFields()));
    const TimesheetPage& page = result.pages[0];
    const TimesheetBlock row = blocksOf(result, TimesheetBlockKind::row)[0];
    QList<TimesheetText> texts;
    for (const TimesheetText& text : page.texts) {
        // Row texts start 2 points below the row's top, the top padding, so an exact match picks
        // out the six cell texts of the first row.
        if (text.top == row.top + 2)
            texts.append(text);
    }
    ASSERT_EQ(texts.size(), 6);
    // Each line is string, x and box width: the date box starts at the 48-point margin and is 64
    // wide, the account box starts at 112 and is 110 wide.
    EXPECT_EQ(texts[0].lines[0], (TimesheetTextLine{"Mon 4 Mar", 48, 64}));
    EXPECT_EQ(texts[1].lines[0], (TimesheetTextLine{"Acme / Website", 112, 110}));
    EXPECT_NEAR(texts[2].lines[0].boxWidth, 151.28, 1e-9);
    // "1h 30m": 6 characters of 5 points, ending at the duration column's right edge.
    EXPECT_NEAR(texts[3].lines[0].x, 373.28 + 52 - 30, 1e-9);
    EXPECT_TRUE(texts[3].tabular);
    EXPECT_FALSE(texts[0].tabular);
    EXPECT_EQ(texts[3].lineHeight, 12);
    EXPECT_EQ(texts[3].size, 10);
    EXPECT_EQ(texts[3].weight, TimesheetWeight::regular);
    EXPECT_EQ(texts[3].ink, TimesheetInk::ink);
}

// Shows that wrapping one cell grows only its own row and that rows stack without gaps.
TEST_F(TimesheetLayoutTest, LongDescriptionWrapsAndOnlyItsRowGrows) {
    QList<ExportLine> lines = twoClients();
    // 28 characters fit on a line of the 151.28-point description column, less its gutter.
    lines[0].description = QStringLiteral("Homepage layout with a new grid, responsive images "
                                          "and a reworked footer");
    const TimesheetLayout result = layout(docs.document(lines, TimesheetDocuments::allFields()));
    const TimesheetPage& page = result.pages[0];
    const auto rows = blocksOf(result, TimesheetBlockKind::row);
    // The description wraps to three lines, so the row is 4 points of padding plus 3 × 12.
    EXPECT_EQ(rows[0].height, 4 + 3 * 12);
    EXPECT_EQ(rows[1].height, 16);
    EXPECT_EQ(rows[1].top, rows[0].top + rows[0].height);

    // Points into result's page texts, so it stays valid only while result is alive and unchanged.
    const TimesheetText* description = nullptr;
    for (const TimesheetText& text : page.texts) {
        if (text.top == rows[0].top + 2 && text.lines.size() > 1)
            description = &text;
    }
    ASSERT_NE(description, nullptr);
    QStringList wrapped;
    for (const TimesheetTextLine& line : description->lines) {
        wrapped.append(line.string);
        EXPECT_LE(line.string.size(), 28);
    }
    // "Homepage layout with a new" is 26 characters; adding " grid," would make 32, past 28, so
    // the break falls before it.
    EXPECT_EQ(wrapped, (QStringList{"Homepage layout with a new", "grid, responsive images and",
                                    "a reworked footer"}));
    // The row's other texts are short and stay on one line.
    for (const TimesheetText& text : page.texts) {
        if (text.top == rows[0].top + 2 && &text != description) {
            EXPECT_EQ(text.lines.size(), 1);
        }
    }
}

// Adds a 15-minute Globex line at 90, making 5400 + 1800 + 1800 + 900 = 9900 seconds, the "2h 45m"
// of the single total.
TEST_F(TimesheetLayoutTest, SummarizedTableHasOneRowPerClientAndProjectAndEndsWithTotal) {
    QList<ExportLine> lines = twoClients();
    lines.append(docs.line(docs.mar8, "09:00", 900, QStringLiteral("Globex"),
                           QStringLiteral("Audit"), std::nullopt, dec("90")));
    const ExportDocumentModel document =
        docs.document(lines, TimesheetDocuments::allFields(), ExportMode::summarized);
    const TimesheetLayout result = layout(document);

    // A summary has no section headings, no reviewed total and no note; its table ends with one
    // plain total.
    EXPECT_TRUE(blocksOf(result, TimesheetBlockKind::sectionHeading).isEmpty());
    EXPECT_TRUE(blocksOf(result, TimesheetBlockKind::documentTotal).isEmpty());
    EXPECT_TRUE(blocksOf(result, TimesheetBlockKind::note).isEmpty());
    const auto totals = blocksOf(result, TimesheetBlockKind::sectionTotal);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(stringsIn(result.pages[0], totals[0]), (QStringList{"Total", "2h 45m", "—"}));

    const QList<TimesheetRowData> rows = timesheetRowData(document, formatter);
    ASSERT_EQ(rows.size(), 2);
    // Summary rows have no date and no description; Acme's two lines add up to 7200 seconds, 2
    // hours at €150.00, so €300.00.
    EXPECT_EQ(rows[0], (TimesheetRowData{"", "Acme · Website", "Acme / Website", "", Decimal(7200),
                                         QStringLiteral("€150.00"), QStringLiteral("€300.00")}));
    // One line with a rate and one without: the shared rate shows, the amount cannot.
    EXPECT_EQ(rows[1], (TimesheetRowData{"", "Globex · Audit", "Globex / Audit", "", Decimal(2700),
                                         QStringLiteral("€90.00"), QStringLiteral("—")}));
    EXPECT_EQ(blocksOf(result, TimesheetBlockKind::row).size(), 2);
    EXPECT_EQ(blocksOf(result, TimesheetBlockKind::row)[0].label, QStringLiteral("Acme · Website"));
}

TEST_F(TimesheetLayoutTest, SummaryRateIsADashWhenTheRatesDiffer) {
    const QList<ExportLine> lines{
        docs.line(docs.mar4, "09:00", 3600, QStringLiteral("Acme"), QStringLiteral("Website"),
                  std::nullopt, dec("150")),
        docs.line(docs.mar5, "09:00", 3600, QStringLiteral("Acme"), QStringLiteral("Website"),
                  std::nullopt, dec("150.00")),
        docs.line(docs.mar5, "11:00", 3600, QStringLiteral("Acme"), QStringLiteral("Support"),
                  std::nullopt, dec("150")),
        docs.line(docs.mar8, "09:00", 3600, QStringLiteral("Acme"), QStringLiteral("Support"),
                  std::nullopt, dec("90")),
    };
    // Rates "150" and "150.00" compare equal as decimals, so Website keeps €150.00. Support mixes
    // 150 and 90, so its rate is a dash, yet its amount still sums: 1h × 150 + 1h × 90 = €240.00.
    const auto rows = timesheetRowData(
        docs.document(lines, TimesheetDocuments::allFields(), ExportMode::summarized), formatter);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].project, QStringLiteral("Website")); // one client: the project alone
    EXPECT_EQ(rows[0].rateText, QStringLiteral("€150.00"));
    EXPECT_EQ(rows[1].rateText, QStringLiteral("—"));
    EXPECT_EQ(rows[1].amountText, QStringLiteral("€240.00"));
}

// Removing the Globex line leaves one client, so headings, the column title and the row texts name
// the project only.
TEST_F(TimesheetLayoutTest, SingleClientHeadingsAndColumnTitleNameTheProjectOnly) {
    QList<ExportLine> lines = twoClients();
    lines.removeAt(1);
    const TimesheetLayout result = layout(docs.document(lines, TimesheetDocuments::allFields()));
    EXPECT_EQ(blocksOf(result, TimesheetBlockKind::sectionHeading)[0].label,
              QStringLiteral("Website"));
    EXPECT_EQ(blocksOf(result, TimesheetBlockKind::columnHeader)[0].label,
              QStringLiteral("Date Project Description Duration Rate Amount"));
    EXPECT_TRUE(pageStrings(result.pages[0]).contains(QStringLiteral("Website")));
}

TEST_F(TimesheetLayoutTest, TotalTitleStandsOnceInTheFirstLabelColumn) {
    // Spelled out in the date and the account column, "Reviewed total" (wider than the 64-point
    // date column) would run into its own copy.
    const auto titleTexts = [&](const ExportFieldSet& fields) {
        // Collects the text lines at the reviewed total's top whose string is the total title, to
        // count its copies and read its box.
        const TimesheetLayout result = layout(docs.document(twoClients(), fields));
        const TimesheetBlock total = blocksOf(result, TimesheetBlockKind::documentTotal)[0];
        QList<TimesheetTextLine> titles;
        for (const TimesheetText& text : result.pages[0].texts) {
            if (text.top == total.top && text.lines[0].string == QStringLiteral("Reviewed total"))
                titles.append(text.lines[0]);
        }
        return titles;
    };
    // Its box spans the label column and the empty columns after it (client and project,
    // description), so it never wraps or reaches into the duration.
    EXPECT_EQ(titleTexts(TimesheetDocuments::allFields()),
              (QList<TimesheetTextLine>{{"Reviewed total", 48, 64 + 110 + 151.28}}));
    ExportFieldSet withoutDate = TimesheetDocuments::allFields();
    withoutDate.includesDate = false;
    // Without the date the account column starts at 48, and the description grows to 499.28 − (110
    // + 52 + 56 + 66) = 215.28.
    EXPECT_EQ(titleTexts(withoutDate),
              (QList<TimesheetTextLine>{{"Reviewed total", 48, 110 + 215.28}}));
}

// Dropping rate and amount removes every money text, the unrated section's "— (rate not set)" and
// the note.
TEST_F(TimesheetLayoutTest, WithoutRateAndAmountFieldsTotalsHaveNoAmountAndThereIsNoNote) {
    ExportFieldSet fields = TimesheetDocuments::allFields();
    fields.includesRateAndAmount = false;
    const TimesheetLayout result = layout(docs.document(twoClients(), fields));
    const QStringList strings = pageStrings(result.pages[0]);
    EXPECT_FALSE(strings.contains(QStringLiteral("€150.00")));
    EXPECT_FALSE(strings.contains(QStringLiteral("— (rate not set)")));
    EXPECT_TRUE(blocksOf(result, TimesheetBlockKind::note).isEmpty());
}

TEST_F(TimesheetLayoutTest, NoCurrencyGivesTheCurrencyNote) {
    // Without a currency the builder prices no line and gives none a currency code.
    QList<ExportLine> lines = twoClients();
    for (ExportLine& line : lines) {
        line.amount.reset();
        line.currencyCode.reset();
    }
    // The fourth argument builds the document without a currency, which brings the currency note
    // instead of the missing-rate note.
    const TimesheetLayout result = layout(docs.document(
        lines, TimesheetDocuments::allFields(), ExportMode::detailed, /*withCurrency=*/false));
    const auto note = blocksOf(result, TimesheetBlockKind::note);
    ASSERT_EQ(note.size(), 1);
    EXPECT_EQ(note[0].label,
              QStringLiteral("No billing currency is set, so the amount is unavailable."));
}

TEST_F(TimesheetLayoutTest, FilterTextJoinsTheSubtitleAndTheRunningHeaderOfAReversedPeriod) {
    ExportDocumentModel document = docs.document(twoClients(), TimesheetDocuments::allFields());
    // Start and end are swapped to give a reversed period; both the header and the subtitle still
    // show "4–8 March 2024".
    std::swap(document.request.rangeStart, document.request.rangeEnd);
    document.clientFilterName = QStringLiteral("Acme");
    const TimesheetLayout result = layout(document);
    // The client filter follows the title in the running header but follows the period in the
    // subtitle.
    EXPECT_EQ(result.headerLine, QStringLiteral("Timesheet · Acme · 4–8 March 2024"));
    EXPECT_EQ(result.pages[0].blocks[1].label, QStringLiteral("4–8 March 2024 · Acme"));
}

TEST_F(TimesheetLayoutTest, FootersSitThirtyPointsAboveTheBottomWithThePageLineRightAligned) {
    const TimesheetLayout result = layout(
        docs.document(twoClients(), TimesheetDocuments::allFields()), TimesheetPaper::usLetter);
    const TimesheetPage& page = result.pages[0];
    ASSERT_GE(page.texts.size(), 2);
    // Relies on the credit and the page line being the last two texts on the page.
    const TimesheetText& credit = page.texts[page.texts.size() - 2];
    const TimesheetText& pageLine = page.texts.back();
    // The credit box runs from the left margin across the whole 612 − 96 = 516-point content
    // width.
    EXPECT_EQ(credit.lines[0], (TimesheetTextLine{"Prepared with Marrowby", 48, 516}));
    EXPECT_EQ(pageLine.lines[0].string, QStringLiteral("Page 1 of 1"));
    // 11 characters of 4.5 points end at the right margin.
    EXPECT_DOUBLE_EQ(pageLine.lines[0].x, 612 - 48 - 11 * 4.5);
    for (const TimesheetText* text : {&credit, &pageLine}) {
        // Both footer texts start 30 points above the 792-point bottom, at 762.
        EXPECT_EQ(text->top, 792 - 30);
        EXPECT_EQ(text->size, 9);
        EXPECT_EQ(text->ink, TimesheetInk::secondary);
        EXPECT_DOUBLE_EQ(text->lineHeight, 9 * 1.35);
    }
    EXPECT_EQ(result.paper, TimesheetPaper::usLetter);
}

} // namespace

namespace {

// The horizontal extent of every line of `text`, measured as the layout measured it.
struct Extent {
    // Left is the line's x; right adds the measured width, not the box width, so a right-aligned
    // text's extent covers its characters only.
    double left = 0;
    double right = 0;
};

// Uses the text's own weight, tabular flag and size, so extents match the widths the layout
// placed. Empty lines are skipped since they draw nothing and cannot collide.
QList<Extent> extentsOf(const TimesheetText& text, const TimesheetTextMeasuring& measurer) {
    QList<Extent> extents;
    for (const TimesheetTextLine& line : text.lines) {
        if (line.string.isEmpty())
            continue;
        const double width =
            measurer.lineWidth(line.string, {text.weight, text.tabular, text.size});
        extents.append(Extent{line.x, line.x + width});
    }
    return extents;
}

} // namespace

// Long client, project and description texts in every column plan: within each row and total,
// texts keep at least a gutter apart, and every line stays inside its box.
TEST_F(TimesheetLayoutTest, NoTwoTextsOfARowOverlapInAnyColumnPlan) {
    // Long texts are chosen so that client, project and description each need more than their
    // default room in most plans.
    const QString longClient = QStringLiteral("Northwind Traders International");
    const QString longProject = QStringLiteral("Webshop relaunch and catalogue migration");
    const QString longDescription = QStringLiteral(
        "Checkout flow: address validation, payment provider callbacks and retry handling");
    const QList<ExportLine> lines = {
        docs.line(docs.mar4, "09:00", 5400, longClient, longProject, longDescription, dec("150")),
        docs.line(docs.mar4, "13:00", 1800, QStringLiteral("Contoso Pharmaceuticals Europe"),
                  QStringLiteral("Regulatory submission portal"), longDescription, dec("95.5")),
        docs.line(docs.mar5, "09:00", 1800, longClient, longProject, QStringLiteral("Menu")),
    };
    int plans = 0;
    // Six bits give 64 field sets, each laid out in both modes, 128 plans; fields outside these
    // six keep ExportFieldSet's defaults.
    for (int mask = 0; mask < 64; ++mask) {
        ExportFieldSet fields;
        fields.includesDate = mask & 1;
        fields.includesClient = mask & 2;
        fields.includesProject = mask & 4;
        fields.includesDuration = mask & 8;
        fields.includesDescription = mask & 16;
        fields.includesRateAndAmount = mask & 32;
        for (const ExportMode mode : {ExportMode::detailed, ExportMode::summarized}) {
            // The trace names the mask and mode, so a failure points to one plan among 128.
            SCOPED_TRACE(testing::Message() << "fields " << mask << ", mode " << int(mode));
            ++plans;
            const TimesheetLayout result = layout(docs.document(lines, fields, mode));
            for (const TimesheetPage& page : result.pages) {
                for (const TimesheetBlock& block : page.blocks) {
                    // Only rows and totals are checked; headings, titles and notes span the
                    // content width and have no columns to collide.
                    if (block.kind != TimesheetBlockKind::row &&
                        block.kind != TimesheetBlockKind::sectionTotal &&
                        block.kind != TimesheetBlockKind::documentTotal)
                        continue;
                    QList<QList<Extent>> texts;
                    for (const TimesheetText& text : page.texts) {
                        if (text.top < block.top || text.top >= block.top + block.height)
                            continue;
                        for (const TimesheetTextLine& line : text.lines) {
                            // A line measured wider than its box would spill into the next column;
                            // 1e-9 absorbs floating sums.
                            EXPECT_LE(measurer.lineWidth(line.string,
                                                         {text.weight, text.tabular, text.size}),
                                      line.boxWidth + 1e-9)
                                << line.string.toStdString();
                        }
                        // Every line lies within the row's height.
                        EXPECT_LE(text.top + text.lineHeight * double(text.lines.size()),
                                  block.top + block.height + 1e-9);
                        // Lines of one text are not compared with each other, since they stack
                        // vertically; only separate texts of the block are paired below.
                        texts.append(extentsOf(text, measurer));
                    }
                    // Each unordered pair of texts is checked once, with every line of one against
                    // every line of the other.
                    for (qsizetype a = 0; a < texts.size(); ++a) {
                        for (qsizetype b = a + 1; b < texts.size(); ++b) {
                            for (const Extent& x : texts[a]) {
                                for (const Extent& y : texts[b]) {
                                    // Apart by a gutter, never touching: a full line of
                                    // one column reads on into the next otherwise.
                                    EXPECT_TRUE(x.right + 8 <= y.left + 1e-9 ||
                                                y.right + 8 <= x.left + 1e-9)
                                        << "overlap in " << block.label.toStdString();
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // Confirms that every combination ran, so no SCOPED_TRACE branch was skipped.
    EXPECT_EQ(plans, 128);
}

TEST_F(TimesheetLayoutTest, TheReviewedTotalEndsTheLastSectionsPageWhateverItsLength) {
    // Adds 10 to 80 quarter-hour Globex lines, moving the end of the table across page breaks.
    for (int count = 10; count <= 80; ++count) {
        SCOPED_TRACE(count);
        QList<ExportLine> lines = twoClients();
        for (int i = 0; i < count; ++i)
            lines.append(docs.line(docs.mar5, "10:00", 900, QStringLiteral("Globex"),
                                   QStringLiteral("Audit"), QStringLiteral("Check"), dec("90")));
        const TimesheetLayout result =
            layout(docs.document(lines, TimesheetDocuments::allFields()));
        // Block pages count from 1, so the last page's number equals the page count.
        const int page = blocksOf(result, TimesheetBlockKind::documentTotal)[0].page;
        EXPECT_EQ(page, result.pages.size());
        // The last section total and last row must share the reviewed total's page, so the total
        // never stands alone on a page of its own.
        EXPECT_EQ(blocksOf(result, TimesheetBlockKind::sectionTotal).back().page, page);
        EXPECT_EQ(blocksOf(result, TimesheetBlockKind::row).back().page, page);
    }
}

TEST_F(TimesheetLayoutTest, ClientAndProjectReadOnOneLineInTheRoomTheDescriptionLeaves) {
    struct Case {
        const char* client;
        const char* project;
        const char* description;
        double accountWidth;
        const char* account;
    };
    // A4 with every field: 499.28 points across; date, duration, rate and amount take 238, and
    // beside the usual 110 points of client and project the description has 151.28. At 5
    // points a character a text needs its length × 5, and 8 more before the next column.
    const double most = (595.28 - 2 * 48) - 238.0 - 80; // the description keeps 80
    // The account box stays at 110 when its text fits; otherwise it grows to 5 points a character
    // plus the 8-point gutter: 31 characters give 163. Capped at 181.28, 173.28 points remain for
    // text, 34 characters with the ellipsis. A 41-character description keeps its width, so 110 −
    // 8 leaves 20 characters with the ellipsis.
    const Case cases[] = {
        {"Acme", "Website", "Menu", 110, "Acme / Website"},
        {"Contoso Health", "Patient portal", "Menu", 31 * 5 + 8, "Contoso Health / Patient portal"},
        // Wider than the room: one line all the same, cut; the heading above names it whole.
        {"Northwind Traders", "Webshop relaunch and a new checkout", "Menu", most,
         "Northwind Traders / Webshop relau\u2026"},
        // A description that needs its width keeps it.
        {"Contoso Health", "Patient portal", "Layout for the annual report, first draft", 110,
         "Contoso Health / Pa\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        QList<ExportLine> lines = twoClients();
        lines[0].clientName = QString::fromUtf8(c.client);
        lines[0].projectName = QString::fromUtf8(c.project);
        lines[0].description = QString::fromUtf8(c.description);
        const TimesheetLayout result =
            layout(docs.document(lines, TimesheetDocuments::allFields()));
        const TimesheetPage& page = result.pages[0];
        const TimesheetBlock row = blocksOf(result, TimesheetBlockKind::row)[0];
        QList<TimesheetTextLine> account;
        QList<TimesheetTextLine> description;
        for (const TimesheetText& text : page.texts) {
            if (text.top != row.top + 2)
                continue;
            // The account text is recognised by the account column's origin, 112; the description
            // by its first line being a prefix of the case's description.
            if (text.lines[0].x == 112)
                account = text.lines;
            else if (QString::fromUtf8(c.description).startsWith(text.lines[0].string))
                description = text.lines;
        }
        EXPECT_EQ(account,
                  (QList<TimesheetTextLine>{{QString::fromUtf8(c.account), 112, c.accountWidth}}));
        // The description follows at once and keeps what is left.
        ASSERT_FALSE(description.isEmpty());
        // The description box starts where the account box ends and takes the rest of the 499.28
        // after the 238 fixed points.
        EXPECT_DOUBLE_EQ(description[0].x, 112 + c.accountWidth);
        EXPECT_NEAR(description[0].boxWidth, 499.28 - 238 - c.accountWidth, 1e-9);
        // Only the description can wrap here, so the row height is 4 points of padding plus 12 for
        // each description line.
        EXPECT_EQ(row.height, 4 + 12 * double(description.size()));
    }

    // Without section headings (the summary) nothing names the client and project but the
    // column: a text wider than the room wraps rather than lose its end.
    QList<ExportLine> lines = twoClients();
    lines[0].clientName = QStringLiteral("Northwind Traders");
    lines[0].projectName = QStringLiteral("Webshop relaunch and a new checkout");
    ExportFieldSet fields = TimesheetDocuments::allFields();
    // Copying allFields keeps every column, so the account has the same room as in the detailed
    // cases.
    const TimesheetLayout summary = layout(docs.document(lines, fields, ExportMode::summarized));
    bool wrapped = false;
    for (const TimesheetText& text : summary.pages[0].texts)
        if (text.lines.size() == 2 && text.lines[0].string == u"Northwind Traders / Webshop")
            wrapped = true;
    EXPECT_TRUE(wrapped);
}

} // namespace marrowby
