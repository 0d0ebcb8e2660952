/*
 * Tests the CSV writer. The header's columns depend on the mode and on four field flags. Whole
 * documents must match byte for byte with CRLF line endings. Cells get a formula guard and then
 * quoting, and rows are fitted to the header width. Duration cells round seconds and hours,
 * timestamps carry the line zone's offset, and detailed and summary rows each take their date from
 * their own zone. The document fixture spans two Berlin days with awkward values: a comma in a
 * project name, quotes and a formula in descriptions, a client name starting with '+', and an end
 * time with half a second.
 */
#include "export/document/CsvWriter.h"

#include "engines/export/ExportTestData.h"
#include "export/document/ExportDocumentBuilder.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::ClientAndProject;
using test::dec;
using test::ExportTestData;

// Sets only the four flags that change the CSV's columns; the other members keep their defaults.
ExportFieldSet fieldsWith(bool timeOfDay, bool description, bool billable, bool rateAndAmount) {
    ExportFieldSet fields;
    fields.includesTimeOfDay = timeOfDay;
    fields.includesDescription = description;
    fields.includesBillableState = billable;
    fields.includesRateAndAmount = rateAndAmount;
    return fields;
}

ExportFieldSet allFields() {
    // All eight flags are on, so the order of the members does not matter here.
    return ExportFieldSet{true, true, true, true, true, true, true, true};
}

TEST(ExportCsvTest, HeaderHoldsTheColumnsOfTheModeAndFields) {
    struct Case {
        ExportMode mode;
        ExportFieldSet fields;
        const char* header;
    };
    // The four flags the CSV ignores are on in the "none" cases to show they change nothing.
    ExportFieldSet ignoredFlagsOnly;
    ignoredFlagsOnly.includesDate = ignoredFlagsOnly.includesClient = true;
    ignoredFlagsOnly.includesProject = ignoredFlagsOnly.includesDuration = true;
    // Column order in every case: date, start and end, client, project, description, lines
    // (summarized only), the four duration columns, billable, then rate, currency and amount, with
    // rounding always last.
    const Case cases[] = {
        {ExportMode::detailed, ignoredFlagsOnly,
         "date,client,project,actual_seconds,billed_seconds,actual_hours,billed_hours,rounding"},
        {ExportMode::detailed, fieldsWith(true, false, false, false),
         "date,start,end,client,project,actual_seconds,billed_seconds,actual_hours,billed_hours,"
         "rounding"},
        {ExportMode::detailed, fieldsWith(false, true, false, false),
         "date,client,project,description,actual_seconds,billed_seconds,actual_hours,billed_hours,"
         "rounding"},
        {ExportMode::detailed, fieldsWith(false, false, true, false),
         "date,client,project,actual_seconds,billed_seconds,actual_hours,billed_hours,billable,"
         "rounding"},
        {ExportMode::detailed, fieldsWith(false, false, false, true),
         "date,client,project,actual_seconds,billed_seconds,actual_hours,billed_hours,rate,"
         "currency,amount,rounding"},
        {ExportMode::detailed, allFields(),
         "date,start,end,client,project,description,actual_seconds,billed_seconds,actual_hours,"
         "billed_hours,billable,rate,currency,amount,rounding"},
        {ExportMode::summarized, ignoredFlagsOnly,
         "date,client,project,lines,actual_seconds,billed_seconds,actual_hours,billed_hours,"
         "rounding"},
        {ExportMode::summarized, fieldsWith(false, false, true, true),
         "date,client,project,lines,actual_seconds,billed_seconds,actual_hours,billed_hours,"
         "billable,rate,currency,amount,rounding"},
        {ExportMode::summarized, allFields(),
         "date,start,end,client,project,description,lines,actual_seconds,billed_seconds,"
         "actual_hours,billed_hours,billable,rate,currency,amount,rounding"},
    };
    for (const Case& c : cases) {
        ExportRequest request;
        request.mode = c.mode;
        request.fields = c.fields;
        // The header is joined with commas so that each case compares as one readable string.
        EXPECT_EQ(csvHeaderRow(request).join(u','), QString::fromLatin1(c.header));
    }
}

class ExportCsvDocumentTest : public ::testing::Test {
protected:
    ExportTestData data;
    ClientAndProject acme{QStringLiteral("Acme"), QStringLiteral("Website, new")};
    ClientAndProject plus{QStringLiteral("+Plus"), QStringLiteral("Ops")};
    LocalDay mar5 = data.day(2024, 3, 5);
    LocalDay mar6 = data.day(2024, 3, 6);

    // Acme bills 87.50 per hour rounded to the nearest 6 minutes. +Plus has no defaults, so its
    // line rounds exactly and has no rate. The 11:00–11:04:59.5 item is 299.5 s, which rounds to
    // 300 s actual and bills one step of 360 s.
    ExportDocumentModel document(ExportMode mode, const ExportFieldSet& fields) {
        ExportRequest request = ExportTestData::request(mar5, mar6, mode);
        request.fields = fields;
        const QHash<QUuid, ClientBillingDefaults> clientBilling{
            {acme.client.id,
             ClientBillingDefaults{dec("87.50"), RoundingPolicy::nearestSixMinutes}}};
        return buildExportDocument(
            request,
            {ExportTestData::ready(mar5, {data.item(mar5, "09:30", "11:00", acme.billable(),
                                                    QStringLiteral("Homepage \"hero\"")),
                                          data.item(mar5, "11:00", "11:04:59.5", acme.billable(),
                                                    QStringLiteral("=SUM(A1)")),
                                          data.item(mar5, "13:00", "13:05", plus.nonBillable())}),
             ExportTestData::ready(mar6, {data.item(mar6, "00:30", "01:15", acme.nonBillable())})},
            {acme.client, plus.client}, {acme.project, plus.project}, clientBilling, {},
            BillingSettings{BillingCurrency::fromText(u"EUR"), std::nullopt});
    }
};

TEST_F(ExportCsvDocumentTest, DetailedWithEveryFieldMatchesByteForByte) {
    const QString expected = QStringLiteral(
        "date,start,end,client,project,description,actual_seconds,billed_seconds,actual_hours,"
        "billed_hours,billable,rate,currency,amount,rounding\r\n"
        "2024-03-05,2024-03-05T09:30:00+01:00,2024-03-05T11:00:00+01:00,Acme,\"Website, new\","
        "\"Homepage \"\"hero\"\"\",5400,5400,1.5,1.5,yes,87.5,EUR,131.25,nearest-6m\r\n"
        "2024-03-05,2024-03-05T11:00:00+01:00,2024-03-05T11:04:59+01:00,Acme,\"Website, new\","
        "'=SUM(A1),300,360,0.0833,0.1,yes,87.5,EUR,8.75,nearest-6m\r\n"
        "2024-03-05,2024-03-05T13:00:00+01:00,2024-03-05T13:05:00+01:00,'+Plus,Ops,,300,300,"
        "0.0833,0.0833,no,,,,exact\r\n"
        "2024-03-06,2024-03-06T00:30:00+01:00,2024-03-06T01:15:00+01:00,Acme,\"Website, new\",,"
        "2700,2880,0.75,0.8,no,87.5,EUR,,nearest-6m\r\n");
    EXPECT_EQ(csvDocumentText(document(ExportMode::detailed, allFields())).toStdString(),
              expected.toStdString());
}

// The same four lines keep the fixed columns only; the formula guard and quoting still apply to
// the names.
TEST_F(ExportCsvDocumentTest, DetailedWithoutOptionalFieldsMatchesByteForByte) {
    const QString expected = QStringLiteral(
        "date,client,project,actual_seconds,billed_seconds,actual_hours,billed_hours,rounding\r\n"
        "2024-03-05,Acme,\"Website, new\",5400,5400,1.5,1.5,nearest-6m\r\n"
        "2024-03-05,Acme,\"Website, new\",300,360,0.0833,0.1,nearest-6m\r\n"
        "2024-03-05,'+Plus,Ops,300,300,0.0833,0.0833,exact\r\n"
        "2024-03-06,Acme,\"Website, new\",2700,2880,0.75,0.8,nearest-6m\r\n");
    EXPECT_EQ(csvDocumentText(document(ExportMode::detailed, ExportFieldSet{})).toStdString(),
              expected.toStdString());
}

TEST_F(ExportCsvDocumentTest, SummarizedWithEveryFieldMatchesByteForByte) {
    const QString expected = QStringLiteral(
        "date,start,end,client,project,description,lines,actual_seconds,billed_seconds,"
        "actual_hours,billed_hours,billable,rate,currency,amount,rounding\r\n"
        "2024-03-05,,,Acme,\"Website, new\",,2,5700,5760,1.5833,1.6,yes,87.5,EUR,140,nearest-6m\r\n"
        "2024-03-05,,,'+Plus,Ops,,1,300,300,0.0833,0.0833,no,,,,exact\r\n"
        "2024-03-06,,,Acme,\"Website, new\",,1,2700,2880,0.75,0.8,no,87.5,EUR,,nearest-6m\r\n");
    EXPECT_EQ(csvDocumentText(document(ExportMode::summarized, allFields())).toStdString(),
              expected.toStdString());
}

TEST_F(ExportCsvDocumentTest, SummarizedWithoutOptionalFieldsMatchesByteForByte) {
    const QString expected = QStringLiteral(
        "date,client,project,lines,actual_seconds,billed_seconds,actual_hours,billed_hours,"
        "rounding\r\n"
        "2024-03-05,Acme,\"Website, new\",2,5700,5760,1.5833,1.6,nearest-6m\r\n"
        "2024-03-05,'+Plus,Ops,1,300,300,0.0833,0.0833,exact\r\n"
        "2024-03-06,Acme,\"Website, new\",1,2700,2880,0.75,0.8,nearest-6m\r\n");
    EXPECT_EQ(csvDocumentText(document(ExportMode::summarized, ExportFieldSet{})).toStdString(),
              expected.toStdString());
}

// Lines are cleared after building, so only the header is written, still ending with CRLF.
TEST_F(ExportCsvDocumentTest, DocumentWithoutLinesIsTheHeaderLineAlone) {
    ExportDocumentModel empty = document(ExportMode::detailed, ExportFieldSet{});
    empty.lines.clear();
    EXPECT_EQ(csvDocumentText(empty),
              QStringLiteral("date,client,project,actual_seconds,billed_seconds,actual_hours,"
                             "billed_hours,rounding\r\n"));
    empty.request.mode = ExportMode::summarized;
    EXPECT_TRUE(csvDocumentText(empty).endsWith(QStringLiteral("rounding\r\n")));
}

// Cases read in this order: a leading =, +, -, @, tab or CR gets an apostrophe first. Then any
// comma, quote, CR or LF wraps the cell in quotes and doubles the inner quotes. Only the first
// character is guarded, so "x=1" and a leading apostrophe stay as they are.
TEST(ExportCsvTest, EscapingGuardsFormulasThenQuotes) {
    struct Case {
        const char* cell;
        const char* escaped;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"=1+1", "'=1+1"},
        {"+49 30", "'+49 30"},
        {"-5", "'-5"},
        {"@mention", "'@mention"},
        {"\tindented", "'\tindented"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"\r\nstarts with CR LF", "\"'\r\nstarts with CR LF\""},
        {"=A1,B1", "\"'=A1,B1\""},
        {"x=1", "x=1"},
        {"'quoted'", "'quoted'"},
    };
    for (const Case& c : cases) {
        // The width is 1, so the single cell is neither padded nor cut.
        const QStringList row = csvEscapedRow({QString::fromLatin1(c.cell)}, 1);
        EXPECT_EQ(row, QStringList{QString::fromLatin1(c.escaped)}) << c.cell;
    }
}

// A short row is padded with empty cells and a long row is cut to the given width.
TEST(ExportCsvTest, RowsAreFittedToTheHeaderWidth) {
    EXPECT_EQ(csvEscapedRow({QStringLiteral("a")}, 3),
              (QStringList{QStringLiteral("a"), QString(), QString()}));
    EXPECT_EQ(csvEscapedRow({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// Seconds round half away from zero, so 59.5 gives 60 and -0.5 gives -1. Hours are divided from
// the unrounded seconds and kept to four decimals without trailing zeros. 59.5 / 3600 = 0.016527…
// gives 0.0165, and 1.25 / 3600 = 0.000347… gives 0.0003.
TEST(ExportCsvTest, DurationCellsRoundSecondsAndHoursFromTheHeldSeconds) {
    struct Case {
        const char* actual;
        const char* billed;
        QStringList cells;
    };
    const Case cases[] = {
        {"5400", "5400", {"5400", "5400", "1.5", "1.5"}},
        {"300", "300", {"300", "300", "0.0833", "0.0833"}},
        {"59.5", "0", {"60", "0", "0.0165", "0"}},
        {"-0.5", "1.25", {"-1", "1", "-0.0001", "0.0003"}},
        {"3600", "1", {"3600", "1", "1", "0.0003"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csvDurationCells(dec(c.actual), dec(c.billed)), c.cells) << c.actual;
}

// The same instant shows +05:30 in Kolkata and -05:00 in New York. An unknown zone falls back to
// UTC with a Z. Fractions of a second are cut, not rounded: 0.999 s later still shows :00.
TEST(ExportCsvTest, TimestampsCarryTheOffsetOfTheLinesZone) {
    const Instant start = test::instantAt("2024-03-05T00:30:00", "Asia/Kolkata");
    EXPECT_EQ(csvTimestamp(start, QStringLiteral("Asia/Kolkata")),
              QStringLiteral("2024-03-05T00:30:00+05:30"));
    EXPECT_EQ(csvTimestamp(start, QStringLiteral("America/New_York")),
              QStringLiteral("2024-03-04T14:00:00-05:00"));
    EXPECT_EQ(csvTimestamp(start, QStringLiteral("Not/AZone")),
              QStringLiteral("2024-03-04T19:00:00Z"));
    EXPECT_EQ(csvTimestamp(start + 0.999, QStringLiteral("UTC")),
              QStringLiteral("2024-03-04T19:00:00Z"));
}

// 00:30 in Kolkata is 19:00 UTC on the day before. The date column follows the line's zone, and an
// unknown zone moves the date, start and end to UTC.
TEST(ExportCsvTest, LineAfterMidnightInAZoneAheadIsDatedWithItsLocalDate) {
    ExportTestData kolkata("Asia/Kolkata");
    const LocalDay day = kolkata.day(2024, 3, 5);
    const ClientAndProject acme{QStringLiteral("Acme"), QStringLiteral("Web")};
    ExportRequest request = ExportTestData::request(day, day);
    request.fields.includesTimeOfDay = true;
    ExportLine line;
    line.timeZoneIdentifier = QStringLiteral("Asia/Kolkata");
    line.start = kolkata.at(day, "00:30");
    line.end = kolkata.at(day, "01:15");
    const QStringList cells = csvDetailedRow(request, line);
    EXPECT_EQ(cells.mid(0, 3), (QStringList{QStringLiteral("2024-03-05"),
                                            QStringLiteral("2024-03-05T00:30:00+05:30"),
                                            QStringLiteral("2024-03-05T01:15:00+05:30")}));

    line.timeZoneIdentifier = QStringLiteral("Nowhere/Unknown");
    EXPECT_EQ(csvDetailedRow(request, line).mid(0, 3),
              (QStringList{QStringLiteral("2024-03-04"), QStringLiteral("2024-03-04T19:00:00Z"),
                           QStringLiteral("2024-03-04T19:45:00Z")}));
}

// dayStart is 4 March in UTC, yet the row is dated 5 March from its day key. The row sets no
// seconds, no billable flag, no currency and no rounding, so those cells read 0, no, empty and
// exact. The rate still prints as 87.5.
TEST(ExportCsvTest, SummaryRowIsDatedInTheZoneOfItsDayKey) {
    ExportTestData kolkata("Asia/Kolkata");
    const LocalDay day = kolkata.day(2024, 3, 5);
    ExportRequest request = ExportTestData::request(day, day, ExportMode::summarized);
    request.fields = allFields();
    ExportSummaryRow row;
    row.dayID = day.id();
    row.dayStart = day.start; // 2024-03-04T18:30Z
    row.clientName = QStringLiteral("Acme");
    row.projectName = QStringLiteral("Web");
    row.hourlyRate = dec("87.50");
    row.lineCount = 3;
    EXPECT_EQ(csvSummaryRow(request, row),
              (QStringList{"2024-03-05", "", "", "Acme", "Web", "", "3", "0", "0", "0", "0", "no",
                           "87.5", "", "", "exact"}));
}

} // namespace
} // namespace marrowby
