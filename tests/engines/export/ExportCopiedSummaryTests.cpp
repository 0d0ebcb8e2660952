/*
 * Tests the plain-text copied summary of an export document, along with the amount and rounding
 * sentences it uses and the rows drawn for a section. The fixture builds every document through
 * buildExportDocument from the Acme and Globex directory entries. Only Acme has billing defaults:
 * 100 per hour, rounded to the nearest 6 minutes. Globex billable work is therefore unpriced. Each
 * summary test compares the whole text, so the line order, blank lines and the en dash, em dash
 * and middle dot characters are part of the expected format.
 */
#include "export/document/CopiedSummary.h"

#include "engines/export/ExportTestData.h"
#include "export/document/ExportAmountStatus.h"
#include "export/document/ExportDocumentBuilder.h"
#include "export/document/ExportRenderRow.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::ClientAndProject;
using test::dec;
using test::ExportTestData;

// Converts to std::string so that gtest prints a readable diff when a whole summary fails to
// match.
std::string text(const QString& value) {
    return value.toStdString();
}

class ExportCopiedSummaryTest : public ::testing::Test {
protected:
    ExportTestData data;
    ClientAndProject acme{QStringLiteral("Acme"), QStringLiteral("Website")};
    ClientAndProject globex{QStringLiteral("Globex"), QStringLiteral("Audit")};
    LocalDay mar5 = data.day(2024, 3, 5);
    LocalDay mar6 = data.day(2024, 3, 6);
    // Globex has no entry here, so its lines get no rate, and with no settings rounding they round
    // exactly.
    QHash<QUuid, ClientBillingDefaults> clientBilling{
        {acme.client.id, ClientBillingDefaults{dec("100"), RoundingPolicy::nearestSixMinutes}}};
    // EUR is the billing currency; some tests reset it to reach the unset-currency wording.
    BillingSettings settings{BillingCurrency::fromText(u"EUR"), std::nullopt};
    // A fixed English (US) locale keeps date and money texts stable whatever the machine's locale
    // is.
    ExportDocumentFormatter formatter{QLocale(QLocale::English, QLocale::UnitedStates)};

    ExportDocumentModel build(const ExportRequest& request, const QList<ExportDayInput>& inputs) {
        return buildExportDocument(request, inputs, {acme.client, globex.client},
                                   {acme.project, globex.project}, clientBilling, {}, settings);
    }
};

// Worked numbers: 09:00–10:29:50 is 5390 s, which is 14.97 six-minute steps, so it rounds to 15 ×
// 360 = 5400 s (1h 30m). 14:00–14:45 is 2700 s, exactly 7.5 steps, which rounds up to 8 × 360 =
// 2880 s (48m). Together they make 8280 s = 2.3 h, which at 100 per hour gives €230.00. The second
// item has no description, so its project name stands in.
TEST_F(ExportCopiedSummaryTest, DetailedSummaryWithOneSectionReadsAsATimesheet) {
    const ExportDocumentModel document =
        build(ExportTestData::request(mar5, mar6),
              {ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:29:50", acme.billable(),
                                                      QStringLiteral("Homepage layout"))}),
               ExportTestData::ready(mar6, {data.item(mar6, "14:00", "14:45", acme.billable())})});
    EXPECT_EQ(text(copySummaryText(document, formatter)),
              "Timesheet\n"
              "5\u20136 March 2024\n"
              "Billed to the nearest 6 minutes\n"
              "\n"
              "Acme / Website\n"
              "5 Mar 2024 \u2014 Homepage layout: 1h 30m\n"
              "6 Mar 2024 \u2014 Website: 48m\n"
              "Total: 2h 18m\n"
              "\n"
              "Reviewed total: 2h 18m\n"
              "Amount: €230.00");
}

// The period is given in reverse but still reads 5–6 March. The Acme filter drops the Globex hour
// and appends the client name after a middle dot. In summarized mode each day becomes one row with
// an entry count: three half hours make 1h 30m, and the total of 2h is 7200 s, which gives
// €200.00.
TEST_F(ExportCopiedSummaryTest, SummarizedSummaryCountsEntriesPerSectionAndNamesTheFilter) {
    ExportRequest request = ExportTestData::request(mar6, mar5, ExportMode::summarized);
    request.clientFilterID = acme.client.id;
    const ExportDocumentModel withFilter =
        build(request,
              {ExportTestData::ready(mar5, {data.item(mar5, "09:00", "09:30", acme.billable()),
                                            data.item(mar5, "10:00", "10:30", acme.billable()),
                                            data.item(mar5, "11:00", "11:30", acme.billable()),
                                            data.item(mar5, "12:00", "13:00", globex.billable())}),
               ExportTestData::ready(mar6, {data.item(mar6, "09:00", "09:30", acme.billable())})});
    EXPECT_EQ(text(copySummaryText(withFilter, formatter)), "Timesheet\n"
                                                            "5\u20136 March 2024 \u00B7 Acme\n"
                                                            "Billed to the nearest 6 minutes\n"
                                                            "\n"
                                                            "Acme / Website\n"
                                                            "5 Mar 2024 \u2014 3 entries: 1h 30m\n"
                                                            "6 Mar 2024 \u2014 1 entry: 30m\n"
                                                            "Total: 2h 00m\n"
                                                            "\n"
                                                            "Reviewed total: 2h 00m\n"
                                                            "Amount: €200.00");
}

// A section with a single row has no Total line. The Globex section has two rows, so its total is
// 30m + 15m = 45m. Globex has no rate, so its two billable entries leave the amount unavailable.
// The known subtotal is Acme's 1 h × 100 alone. Globex lines round exactly, and exact lines do not
// make the rounding sentence mixed. The first Globex row shows its description and the second
// shows the project name.
TEST_F(ExportCopiedSummaryTest, SectionWithOneRowHasNoTotalAndUnpricedWorkIsExplained) {
    const ExportDocumentModel document = build(
        ExportTestData::request(mar5, mar5),
        {ExportTestData::ready(
            mar5, {data.item(mar5, "09:00", "10:00", acme.billable()),
                   data.item(mar5, "10:00", "10:30", globex.billable(), QStringLiteral("Ledger")),
                   data.item(mar5, "11:00", "11:15", globex.billable())})});
    EXPECT_EQ(text(copySummaryText(document, formatter)),
              "Timesheet\n"
              "5 March 2024\n"
              "Billed to the nearest 6 minutes\n"
              "\n"
              "Acme / Website\n"
              "5 Mar 2024 \u2014 Website: 1h 00m\n"
              "\n"
              "Globex / Audit\n"
              "5 Mar 2024 \u2014 Ledger: 30m\n"
              "5 Mar 2024 \u2014 Audit: 15m\n"
              "Total: 45m\n"
              "\n"
              "Reviewed total: 1h 45m\n"
              "Amount: \u2014\n"
              "2 billable entries have no rate, so the amount is unavailable. Known subtotal: "
              "€100.00.");
}

// With no lines there are no sections and no rounding sentence, yet a set currency still gives a
// zero amount.
TEST_F(ExportCopiedSummaryTest, DocumentWithoutLinesHasNoSectionsAndStillGivesTheAmount) {
    const ExportDocumentModel document = build(ExportTestData::request(mar5, mar5), {});
    EXPECT_EQ(text(copySummaryText(document, formatter)), "Timesheet\n"
                                                          "5 March 2024\n"
                                                          "\n"
                                                          "Reviewed total: 0m\n"
                                                          "Amount: €0.00");

    // This changes the fixture's settings, so the document is rebuilt; the earlier document keeps
    // its currency.
    settings.currency.reset();
    // Nothing is billable here, so the reason sentence is absent and only the amount text names
    // the missing currency.
    EXPECT_EQ(text(copySummaryText(build(ExportTestData::request(mar5, mar5), {}), formatter)),
              "Timesheet\n"
              "5 March 2024\n"
              "\n"
              "Reviewed total: 0m\n"
              "Amount: \u2014 (currency not set)");
}

// Without a currency, the billable Globex hour counts as unpriced, which adds a reason line after
// the amount line.
TEST_F(ExportCopiedSummaryTest, MissingCurrencyIsExplainedAfterTheAmountLine) {
    settings.currency.reset();
    const ExportDocumentModel document = build(
        ExportTestData::request(mar5, mar5),
        {ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:00", globex.billable())})});
    EXPECT_TRUE(copySummaryText(document, formatter)
                    .endsWith(QStringLiteral("\nReviewed total: 1h 00m\n"
                                             "Amount: \u2014 (currency not set)\n"
                                             "No billing currency is set, so the amount is "
                                             "unavailable.")));
}

// The money function just joins the code and the plain decimal, so these expectations do not
// depend on locale money formatting.
TEST(ExportAmountStatusTest, AmountTextsAndReasons) {
    const MoneyTextFunction money = [](const Decimal& amount, const QString& code) {
        return code + u' ' + amount.plainText();
    };
    struct Case {
        const char* name;
        std::optional<QString> code;
        qint64 unpriced;
        std::optional<Decimal> amount;
        std::optional<Decimal> known;
        const char* text;
        std::optional<const char*> reason;
    };
    const auto eur = std::optional(QStringLiteral("EUR"));
    // The rules read off the cases are these. With no currency the text is always "— (currency not
    // set)", with a reason only if there is unpriced work. With unpriced work and no known
    // subtotal the text is "— (rate not set)". With a known subtotal the text is a bare dash and
    // the reason ends with that subtotal. Entry and entries follow the count.
    const Case cases[] = {
        {"no currency, nothing unpriced", std::nullopt, 0, std::nullopt, std::nullopt,
         "\u2014 (currency not set)", std::nullopt},
        {"no currency, unpriced work", std::nullopt, 3, std::nullopt, std::nullopt,
         "\u2014 (currency not set)", "No billing currency is set, so the amount is unavailable."},
        {"priced", eur, 0, dec("150.5"), dec("150.5"), "EUR 150.5", std::nullopt},
        {"one unpriced, none known", eur, 1, std::nullopt, std::nullopt, "\u2014 (rate not set)",
         "1 billable entry has no rate, so the amount is unavailable."},
        {"two unpriced, none known", eur, 2, std::nullopt, std::nullopt, "\u2014 (rate not set)",
         "2 billable entries have no rate, so the amount is unavailable."},
        {"one unpriced, subtotal known", eur, 1, std::nullopt, dec("80"), "\u2014",
         "1 billable entry has no rate, so the amount is unavailable. Known subtotal: EUR 80."},
        {"two unpriced, subtotal known", eur, 2, std::nullopt, dec("80"), "\u2014",
         "2 billable entries have no rate, so the amount is unavailable. Known subtotal: EUR 80."},
        // Only lines priced in several currencies leave the amount out without unpriced work.
        {"several currencies", eur, 0, std::nullopt, dec("3"), "\u2014", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from default totals and sets only the four fields that amountStatusText
        // reads here.
        ExportTotals totals;
        totals.currencyCode = c.code;
        totals.unpricedLineCount = c.unpriced;
        totals.amount = c.amount;
        totals.knownAmount = c.known;
        const ExportAmountStatus status = amountStatusText(totals, money);
        EXPECT_EQ(text(status.text), c.text);
        // The optionals are compared after converting to std::string, so a missing reason and an
        // unexpected one both fail.
        EXPECT_EQ(status.reason ? std::optional(text(*status.reason)) : std::nullopt,
                  c.reason ? std::optional(std::string(*c.reason)) : std::nullopt);
    }
}

// Exact lines are left out when the single rule is picked. No lines, or only exact lines, give no
// sentence. Two different non-exact rules give the mixed sentence.
TEST(ExportRoundingSummaryTest, ExactLinesNeverMakeTheDocumentMixed) {
    using R = RoundingPolicy;
    struct Case {
        QList<R> policies;
        std::optional<const char*> sentence;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{R::exact, R::exact}, std::nullopt},
        {{R::exact, R::nearestFifteenMinutes}, "Billed to the nearest 15 minutes"},
        {{R::nearestSixMinutes, R::nearestSixMinutes}, "Billed to the nearest 6 minutes"},
        {{R::upToNextFifteenMinutes}, "Billed to the up to next 15 minutes"},
        {{R::upToNextSixMinutes}, "Billed to the up to next 6 minutes"},
        {{R::nearestSixMinutes, R::exact, R::upToNextSixMinutes},
         "Billed under mixed rounding rules"},
    };
    for (const Case& c : cases) {
        // The document holds only lines, and each line carries only its rounding policy, which is
        // all the sentence reads.
        ExportDocumentModel document;
        for (R policy : c.policies) {
            ExportLine line;
            line.rounding = policy;
            document.lines.append(line);
        }
        const std::optional<QString> sentence = roundingSummaryText(document);
        EXPECT_EQ(sentence ? std::optional(text(*sentence)) : std::nullopt,
                  c.sentence ? std::optional(std::string(*c.sentence)) : std::nullopt);
    }
}

// In Tokyo, 00:10–01:00 is 3000 s, which is 8.33 six-minute steps, so it bills 2880 s. 02:00–03:00
// bills 3600 s. A detailed row carries billed seconds, not actual ones. The summarized row adds up
// to 6480 s = 1.8 h, which at 100 per hour gives 180. It is dated at the day's start and counts
// its entries.
TEST_F(ExportCopiedSummaryTest, RenderRowsOfASectionInEachMode) {
    ExportTestData tokyo("Asia/Tokyo");
    const LocalDay tokyoDay = tokyo.day(2024, 3, 5);
    const ExportDocumentModel document =
        build(ExportTestData::request(tokyoDay, tokyoDay),
              {ExportTestData::ready(
                  tokyoDay,
                  {tokyo.item(tokyoDay, "00:10", "01:00", acme.billable(), QStringLiteral("Early")),
                   tokyo.item(tokyoDay, "02:00", "03:00", acme.billable())})});
    // Both lines are Acme / Website, so they form a single section, and EUR is passed through to
    // its rows.
    const ExportSection section = exportSections(document.lines, QStringLiteral("EUR")).at(0);

    const QList<ExportRenderRow> detailed = exportRenderRows(ExportMode::detailed, section);
    ASSERT_EQ(detailed.size(), 2);
    EXPECT_EQ(detailed[0], (ExportRenderRow{document.lines[0].start, QStringLiteral("Asia/Tokyo"),
                                            QStringLiteral("Early"), dec("2880"), dec("100"),
                                            document.lines[0].amount, QStringLiteral("EUR")}));
    EXPECT_EQ(detailed[1].description, QStringLiteral("Website"));

    const QList<ExportRenderRow> summarized = exportRenderRows(ExportMode::summarized, section);
    ASSERT_EQ(summarized.size(), 1);
    EXPECT_EQ(summarized[0], (ExportRenderRow{tokyoDay.start, QStringLiteral("Asia/Tokyo"),
                                              QStringLiteral("2 entries"), dec("6480"), dec("100"),
                                              dec("180"), QStringLiteral("EUR")}));
    // The day is printed in the rows' own zone, not the system's (still 4 March in Berlin).
    EXPECT_EQ(text(formatter.compactDateText(summarized[0].date, summarized[0].timeZoneIdentifier)),
              "5 Mar 2024");
}

} // namespace
} // namespace marrowby
