/*
 * Tests buildExportDocument and the helpers that read its result. The builder keeps only the days
 * inside the period, sorted by day. Days that are not ready block the export, and filtered or
 * ignored items are dropped. Each line gets names, rate, rounding, billed seconds and amount. The
 * document's totals must equal exportTotals over its own lines. Summary rows and sections group
 * those lines in first-seen order, and coversSingleClient and documentTimeZoneIdentifier read the
 * finished model. The fixture's billing tables start empty, and tests fill them or change the
 * settings before calling build.
 */
#include "export/document/ExportDocumentBuilder.h"

#include "engines/export/ExportTestData.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::ClientAndProject;
using test::dec;
using test::ExportTestData;

class ExportDocumentBuilderTest : public ::testing::Test {
protected:
    ExportTestData data;
    ClientAndProject acme{QStringLiteral("Acme"), QStringLiteral("Website")};
    ClientAndProject globex{QStringLiteral("Globex"), QStringLiteral("Audit")};
    LocalDay mar4 = data.day(2024, 3, 4);
    LocalDay mar5 = data.day(2024, 3, 5);
    LocalDay mar6 = data.day(2024, 3, 6);
    LocalDay mar7 = data.day(2024, 3, 7);
    QHash<QUuid, ClientBillingDefaults> clientBilling;
    QHash<QUuid, ProjectBillingOverrides> projectBilling;
    BillingSettings settings{BillingCurrency::fromText(u"EUR"), std::nullopt};

    // Both fixture clients and projects form the directory, so any other ID resolves to an
    // unavailable name.
    ExportDocumentModel build(const ExportRequest& request, const QList<ExportDayInput>& inputs) {
        return buildExportDocument(request, inputs, {acme.client, globex.client},
                                   {acme.project, globex.project}, clientBilling, projectBilling,
                                   settings);
    }
};

// The inputs arrive with 6 March first and are still ordered by day. Each entry in days carries
// the day's ID, start, zone and the revision given with its input.
TEST_F(ExportDocumentBuilderTest, ReversedPeriodCoversTheSameDaysAndSortsInputsByDay) {
    const QList<ExportDayInput> inputs{
        ExportTestData::ready(mar6, {data.item(mar6, "09:00", "10:00", acme.billable())},
                              QStringLiteral("r6")),
        ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:00", acme.billable())},
                              QStringLiteral("r5")),
    };
    const ExportDocumentModel ordered = build(ExportTestData::request(mar5, mar6), inputs);
    const ExportDocumentModel reversed = build(ExportTestData::request(mar6, mar5), inputs);

    ASSERT_EQ(ordered.days.size(), 2);
    EXPECT_EQ(ordered.days[0],
              (ExportDayRevision{mar5.id(), mar5.start, QStringLiteral("Europe/Berlin"),
                                 QStringLiteral("r5")}));
    EXPECT_EQ(ordered.days[1].revision, QStringLiteral("r6"));
    EXPECT_EQ(ordered.lines[0].dayID, mar5.id());
    EXPECT_EQ(ordered.lines[1].dayID, mar6.id());

    // Only the request is made equal, so the remaining check shows that swapping the period ends
    // changes nothing else.
    ExportDocumentModel reversedContent = reversed;
    reversedContent.request = ordered.request;
    EXPECT_EQ(reversedContent, ordered);
    EXPECT_NE(reversed, ordered); // the request itself is kept as given
}

// Not-ready 4 March and ready 7 March both lie outside 5–6 March, so neither blocks nor adds a
// line.
TEST_F(ExportDocumentBuilderTest, InputsOutsideThePeriodNeitherBlockNorContribute) {
    const ExportDocumentModel document =
        build(ExportTestData::request(mar5, mar6),
              {ExportTestData::notReady(mar4, QStringLiteral("Day before")),
               ExportTestData::ready(mar7, {data.item(mar7, "09:00", "10:00", acme.billable())}),
               ExportTestData::ready(mar6, {data.item(mar6, "09:00", "10:00", acme.billable())})});

    EXPECT_TRUE(document.blockedDays.isEmpty());
    ASSERT_EQ(document.lines.size(), 1);
    EXPECT_EQ(document.lines[0].dayID, mar6.id());
    EXPECT_TRUE(document.blocks().isEmpty());
}

// 5 March is not ready and still blocks, although the Acme filter would drop its only item. The
// ready day loses its Globex work to the filter, so it is not listed in days either, and the
// second block follows.
TEST_F(ExportDocumentBuilderTest, DayNotReadyBlocksEvenWhenTheFilterExcludesAllItsWork) {
    ExportRequest request = ExportTestData::request(mar5, mar6);
    request.clientFilterID = acme.client.id;
    const ExportDocumentModel document = build(
        request,
        {ExportTestData::notReady(mar5, QStringLiteral("Needs review"),
                                  {data.item(mar5, "09:00", "10:00", globex.billable())}),
         ExportTestData::ready(mar6, {data.item(mar6, "09:00", "10:00", globex.billable())})});

    EXPECT_EQ(document.blockedDays,
              QList<ExportBlockedDay>{(ExportBlockedDay{mar5, QStringLiteral("Needs review")})});
    EXPECT_TRUE(document.lines.isEmpty());
    EXPECT_TRUE(document.days.isEmpty()); // the ready day had no matching work
    EXPECT_EQ(document.blocks(),
              (QList<ExportBlock>{ExportBlock::daysNotReady, ExportBlock::noIncludedWork}));
}

// Blocked days come back in day order whatever the input order is, and a missing reason stays
// missing.
TEST_F(ExportDocumentBuilderTest, BlockedDaysAreListedInDayOrderWithOrWithoutReason) {
    const ExportDocumentModel document =
        build(ExportTestData::request(mar4, mar7),
              {ExportTestData::notReady(mar6, std::nullopt),
               ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:00", acme.billable())}),
               ExportTestData::notReady(mar4, QStringLiteral("Changed after approval"))});

    EXPECT_EQ(document.blockedDays,
              (QList<ExportBlockedDay>{{mar4, QStringLiteral("Changed after approval")},
                                       {mar6, std::nullopt}}));
    EXPECT_EQ(document.blocks(), QList<ExportBlock>{ExportBlock::daysNotReady});
}

// acmeShopWork pairs Acme with a project missing from the directory, so its line reads
// "Unavailable project". The client filter keeps it and the project filter does not. Both filters
// must match, so Globex with Acme's project leaves nothing. The ignored item is dropped along with
// its day.
TEST_F(ExportDocumentBuilderTest, IgnoredAndFilteredItemsLeaveNoTrace) {
    const ClientAndProject acmeShop{QStringLiteral("Acme"), QStringLiteral("Shop")};
    const AttributionAssignment acmeShopWork{acme.client.id, acmeShop.project.id, true};
    const QList<ExportDayInput> inputs{
        ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:00", acme.billable(), {},
                                               ReviewedItemDisposition::ignored)}),
        ExportTestData::ready(mar6, {data.item(mar6, "09:00", "10:00", acme.billable()),
                                     data.item(mar6, "10:00", "11:00", acmeShopWork),
                                     data.item(mar6, "11:00", "12:00", globex.billable())}),
    };

    struct Case {
        const char* name;
        std::optional<QUuid> client;
        std::optional<QUuid> project;
        QStringList expectedProjects;
    };
    const Case cases[] = {
        {"no filter",
         std::nullopt,
         std::nullopt,
         {QStringLiteral("Website"), QStringLiteral("Unavailable project"),
          QStringLiteral("Audit")}},
        {"client",
         acme.client.id,
         std::nullopt,
         {QStringLiteral("Website"), QStringLiteral("Unavailable project")}},
        {"project", std::nullopt, acme.project.id, {QStringLiteral("Website")}},
        {"client and other client's project", globex.client.id, acme.project.id, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportRequest request = ExportTestData::request(mar5, mar6);
        request.clientFilterID = c.client;
        request.projectFilterID = c.project;
        const ExportDocumentModel document = build(request, inputs);
        QStringList projects;
        for (const ExportLine& line : document.lines)
            projects << line.projectName;
        EXPECT_EQ(projects, c.expectedProjects);
        // The day whose only item is ignored never appears.
        EXPECT_EQ(document.days.size(), c.expectedProjects.isEmpty() ? 0 : 1);
    }
}

// Names are looked up in the directory. Unknown IDs add nothing to the text, and two names are
// joined with " / ".
TEST_F(ExportDocumentBuilderTest, FilterNamesComeFromTheDirectoryAndFormTheFilterText) {
    struct Case {
        const char* name;
        std::optional<QUuid> client;
        std::optional<QUuid> project;
        std::optional<QString> expectedText;
    };
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt, std::nullopt},
        {"client", acme.client.id, std::nullopt, QStringLiteral("Acme")},
        {"project", std::nullopt, acme.project.id, QStringLiteral("Website")},
        {"both", acme.client.id, acme.project.id, QStringLiteral("Acme / Website")},
        {"unknown client", QUuid::createUuid(), std::nullopt, std::nullopt},
        {"unknown client, known project", QUuid::createUuid(), acme.project.id,
         QStringLiteral("Website")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportRequest request = ExportTestData::request(mar5, mar5);
        request.clientFilterID = c.client;
        request.projectFilterID = c.project;
        EXPECT_EQ(build(request, {}).filterText(), c.expectedText);
    }
}

// "a" and "b" start together, so the earlier end puts "a" first.
TEST_F(ExportDocumentBuilderTest, ItemsOfADayAreOrderedByStartThenEnd) {
    const ExportDocumentModel document = build(
        ExportTestData::request(mar5, mar5),
        {ExportTestData::ready(
            mar5, {data.item(mar5, "11:00", "12:00", acme.billable(), QStringLiteral("c")),
                   data.item(mar5, "09:00", "10:00", acme.billable(), QStringLiteral("b")),
                   data.item(mar5, "09:00", "09:30", acme.billable(), QStringLiteral("a"))})});
    QStringList order;
    for (const ExportLine& line : document.lines)
        order << *line.description;
    EXPECT_EQ(order, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

// A client and project missing from the directory get the "Unavailable" names. An item without a
// description keeps the description empty rather than copying the project name.
TEST_F(ExportDocumentBuilderTest, LineCarriesTheItemsDayNamesAndDescription) {
    const ClientAndProject gone{QStringLiteral("Gone"), QStringLiteral("Gone too")};
    const ReviewedWorkItem work =
        data.item(mar5, "09:00", "10:00", acme.billable(), QStringLiteral("Homepage"));
    const ExportDocumentModel document = build(
        ExportTestData::request(mar5, mar5),
        {ExportTestData::ready(mar5, {work, data.item(mar5, "10:00", "11:00", gone.billable())})});

    ASSERT_EQ(document.lines.size(), 2);
    const ExportLine& line = document.lines[0];
    EXPECT_EQ(line.dayID, mar5.id());
    EXPECT_EQ(line.dayStart, mar5.start);
    EXPECT_EQ(line.timeZoneIdentifier, QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(line.start, work.start());
    EXPECT_EQ(line.end, work.end());
    EXPECT_EQ(line.clientName, QStringLiteral("Acme"));
    EXPECT_EQ(line.projectName, QStringLiteral("Website"));
    EXPECT_EQ(line.description, QStringLiteral("Homepage"));
    EXPECT_TRUE(line.isBillable);
    EXPECT_EQ(document.lines[1].clientName, QStringLiteral("Unavailable client"));
    EXPECT_EQ(document.lines[1].projectName, QStringLiteral("Unavailable project"));
    EXPECT_EQ(document.lines[1].description, std::nullopt);
}

// The rate comes from the project override whenever it is set, zero included, and otherwise from
// the client. Rounding takes the first one set among project, client and settings, and otherwise
// exact. The currency is given only when a rate was found.
TEST_F(ExportDocumentBuilderTest, RateComesFromTheProjectElseTheClientAndRoundingFromTheFirstSet) {
    using R = RoundingPolicy;
    struct Case {
        const char* name;
        std::optional<ProjectBillingOverrides> project;
        std::optional<ClientBillingDefaults> client;
        std::optional<R> settingsRounding;
        std::optional<Decimal> expectedRate;
        R expectedRounding;
    };
    const Case cases[] = {
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, std::nullopt, R::exact},
        {"settings rounding only", std::nullopt, std::nullopt, R::nearestSixMinutes, std::nullopt,
         R::nearestSixMinutes},
        {"client only", std::nullopt, ClientBillingDefaults{dec("90"), R::upToNextSixMinutes},
         R::nearestSixMinutes, dec("90"), R::upToNextSixMinutes},
        {"project rounding, client rate",
         ProjectBillingOverrides{std::nullopt, R::nearestFifteenMinutes},
         ClientBillingDefaults{dec("90"), R::upToNextSixMinutes}, std::nullopt, dec("90"),
         R::nearestFifteenMinutes},
        {"project rate, client rounding", ProjectBillingOverrides{dec("150"), std::nullopt},
         ClientBillingDefaults{dec("90"), R::upToNextFifteenMinutes}, std::nullopt, dec("150"),
         R::upToNextFifteenMinutes},
        {"project zero rate wins", ProjectBillingOverrides{dec("0"), std::nullopt},
         ClientBillingDefaults{dec("90"), std::nullopt}, std::nullopt, dec("0"), R::exact},
        {"empty project entry, client without rate", ProjectBillingOverrides{},
         ClientBillingDefaults{std::nullopt, std::nullopt}, R::nearestFifteenMinutes, std::nullopt,
         R::nearestFifteenMinutes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture tables carry over between iterations, so they are emptied before each case.
        projectBilling.clear();
        clientBilling.clear();
        if (c.project)
            projectBilling.insert(acme.project.id, *c.project);
        if (c.client)
            clientBilling.insert(acme.client.id, *c.client);
        settings.defaultRounding = c.settingsRounding;
        // A non-billable line resolves its rate and currency too, but has no amount.
        const ExportDocumentModel document = build(
            ExportTestData::request(mar5, mar5),
            {ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:00", acme.nonBillable())})});
        const ExportLine& line = document.lines.at(0);
        EXPECT_EQ(line.hourlyRate, c.expectedRate);
        EXPECT_EQ(line.rounding, c.expectedRounding);
        EXPECT_EQ(line.currencyCode,
                  c.expectedRate ? std::optional(QStringLiteral("EUR")) : std::nullopt);
        EXPECT_EQ(line.amount, std::nullopt);
    }
}

TEST_F(ExportDocumentBuilderTest, BilledSecondsFollowThePolicyOfEachLine) {
    using R = RoundingPolicy;
    struct Case {
        double seconds;
        R policy;
        const char* actual;
        const char* billed;
    };
    const Case cases[] = {
        {1234.4, R::exact, "1234", "1234"},          {1234.5, R::exact, "1235", "1235"},
        {179.4, R::nearestSixMinutes, "179", "0"},   {179.5, R::nearestSixMinutes, "180", "360"},
        {539, R::nearestSixMinutes, "539", "360"},   {540, R::nearestSixMinutes, "540", "720"},
        {360, R::upToNextSixMinutes, "360", "360"},  {361, R::upToNextSixMinutes, "361", "720"},
        {449, R::nearestFifteenMinutes, "449", "0"}, {450, R::nearestFifteenMinutes, "450", "900"},
        {1, R::upToNextFifteenMinutes, "1", "900"},  {900, R::upToNextFifteenMinutes, "900", "900"},
        {0.4, R::upToNextFifteenMinutes, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s " << rawValue(c.policy).toStdString());
        // insert replaces the Acme entry left by the previous case.
        clientBilling.insert(acme.client.id, ClientBillingDefaults{std::nullopt, c.policy});
        const ExportDocumentModel document =
            build(ExportTestData::request(mar5, mar5),
                  {ExportTestData::ready(
                      mar5, {data.itemLasting(mar5, "09:00", c.seconds, acme.billable())})});
        EXPECT_EQ(document.lines.at(0).actualSeconds, dec(c.actual));
        EXPECT_EQ(document.lines.at(0).billedSeconds, dec(c.billed));
    }
}

TEST_F(ExportDocumentBuilderTest, AmountIsRateTimesBilledHoursUnrounded) {
    struct Case {
        const char* name;
        const char* rate;
        double seconds;
        RoundingPolicy policy;
        const char* amount;
    };
    const Case cases[] = {
        // The hours are divided out first: 1000/3600 to 38 digits, then times 120.
        {"third of a hundred", "120", 1000, RoundingPolicy::exact,
         "33.333333333333333333333333333333333334"},
        {"whole hours", "87.50", 5400, RoundingPolicy::exact, "131.25"},
        {"rounded up first", "100", 1, RoundingPolicy::upToNextFifteenMinutes, "25"},
        {"billed nothing", "100", 100, RoundingPolicy::nearestFifteenMinutes, "0"},
        {"zero rate", "0", 3600, RoundingPolicy::exact, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clientBilling.insert(acme.client.id, ClientBillingDefaults{dec(c.rate), c.policy});
        const ExportDocumentModel document =
            build(ExportTestData::request(mar5, mar5),
                  {ExportTestData::ready(
                      mar5, {data.itemLasting(mar5, "09:00", c.seconds, acme.billable())})});
        EXPECT_EQ(document.lines.at(0).amount, dec(c.amount));
        // plainText must show these exact digits, so 87.50 × 1.5 reads 131.25 and not 131.250.
        EXPECT_EQ(document.lines.at(0).amount->plainText(), QString::fromLatin1(c.amount));
    }
}

// Without a settings currency, the rate is still resolved but nothing gets an amount or a code.
// Only the two billable lines count as unpriced.
TEST_F(ExportDocumentBuilderTest,
       WithoutSettingsCurrencyNothingIsPricedAndEveryBillableLineCounts) {
    settings.currency.reset();
    clientBilling.insert(acme.client.id, ClientBillingDefaults{dec("100"), std::nullopt});
    const ExportDocumentModel document = build(
        ExportTestData::request(mar5, mar5),
        {ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:00", acme.billable()),
                                      data.item(mar5, "10:00", "11:00", acme.billable()),
                                      data.item(mar5, "11:00", "12:00", acme.nonBillable())})});
    for (const ExportLine& line : document.lines) {
        EXPECT_EQ(line.hourlyRate, dec("100"));
        EXPECT_EQ(line.amount, std::nullopt);
        EXPECT_EQ(line.currencyCode, std::nullopt);
    }
    EXPECT_EQ(document.currency, std::nullopt);
    EXPECT_EQ(document.totals.amount, std::nullopt);
    EXPECT_EQ(document.totals.knownAmount, std::nullopt);
    EXPECT_EQ(document.totals.currencyCode, std::nullopt);
    EXPECT_EQ(document.totals.unpricedLineCount, 2);
}

// Actual is billed plus 7, so the sums of actual and billed seconds differ. A rate is set only
// when an amount is given.
ExportLine pricedLine(bool billable, const char* billed, std::optional<Decimal> amount,
                      std::optional<QString> code) {
    ExportLine line;
    line.actualSeconds = dec(billed) + Decimal(7);
    line.billedSeconds = dec(billed);
    line.isBillable = billable;
    line.amount = std::move(amount);
    line.currencyCode = std::move(code);
    if (line.amount)
        line.hourlyRate = dec("100");
    return line;
}

TEST(ExportTotalsTest, TotalsSumSecondsAndGiveTheAmountOnlyWhenEveryBillableLineIsPriced) {
    const auto eur = std::optional(QStringLiteral("EUR"));
    const auto usd = std::optional(QStringLiteral("USD"));
    struct Case {
        const char* name;
        QList<ExportLine> lines;
        std::optional<QString> code;
        std::optional<Decimal> amount;
        std::optional<Decimal> knownAmount;
        std::optional<QString> expectedCode;
        qint64 unpriced;
    };
    // Rules read off the cases. The code is the one passed in, otherwise that of the first line
    // that has one. With no lines and a code, the amount is 0. knownAmount adds up the priced
    // lines and stays empty when there are none. Any unpriced billable line, or a mix of
    // currencies, leaves the amount empty.
    const Case cases[] = {
        {"no lines with currency", {}, eur, dec("0"), std::nullopt, eur, 0},
        {"no lines without currency",
         {},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         0},
        {"all priced",
         {pricedLine(true, "3600", dec("100"), eur), pricedLine(true, "1800", dec("50.5"), eur)},
         eur,
         dec("150.5"),
         dec("150.5"),
         eur,
         0},
        {"one billable line without rate",
         {pricedLine(true, "3600", dec("100"), eur), pricedLine(true, "1800", {}, {})},
         eur,
         std::nullopt,
         dec("100"),
         eur,
         1},
        {"only non-billable lines",
         {pricedLine(false, "3600", {}, eur), pricedLine(false, "60", {}, {})},
         eur,
         dec("0"),
         std::nullopt,
         eur,
         0},
        {"code taken from the first line that has one",
         {pricedLine(false, "60", {}, {}), pricedLine(true, "3600", dec("100"), usd)},
         std::nullopt,
         dec("100"),
         dec("100"),
         usd,
         0},
        {"two currencies",
         {pricedLine(true, "60", dec("1"), eur), pricedLine(true, "60", dec("2"), usd)},
         std::nullopt,
         std::nullopt,
         dec("3"),
         eur,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportTotals totals = exportTotals(c.lines, c.code);
        EXPECT_EQ(totals.amount, c.amount);
        EXPECT_EQ(totals.knownAmount, c.knownAmount);
        EXPECT_EQ(totals.currencyCode, c.expectedCode);
        EXPECT_EQ(totals.unpricedLineCount, c.unpriced);
    }

    // Actual: 3607 + 907 + 367 = 4881. Billed: 3600 + 900 + 360 = 4860. Billable: 3600 + 360 =
    // 3960. Non-billable: 900.
    const ExportTotals seconds =
        exportTotals({pricedLine(true, "3600", {}, {}), pricedLine(false, "900", {}, {}),
                      pricedLine(true, "360", {}, {})},
                     std::nullopt);
    EXPECT_EQ(seconds.actualSeconds, dec("4881"));
    EXPECT_EQ(seconds.billedSeconds, dec("4860"));
    EXPECT_EQ(seconds.billableBilledSeconds, dec("3960"));
    EXPECT_EQ(seconds.nonBillableBilledSeconds, dec("900"));
}

// Acme's hour at 120 per hour is the known amount. The unrated Globex hour is the one unpriced
// line, so the total amount is empty.
TEST_F(ExportDocumentBuilderTest, DocumentTotalsUseTheSettingsCurrency) {
    clientBilling.insert(acme.client.id, ClientBillingDefaults{dec("120"), std::nullopt});
    const ExportDocumentModel document = build(
        ExportTestData::request(mar5, mar5),
        {ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:00", acme.billable()),
                                      data.item(mar5, "10:00", "11:00", globex.billable())})});
    EXPECT_EQ(document.totals.currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(document.totals.knownAmount, dec("120"));
    EXPECT_EQ(document.totals.amount, std::nullopt);
    EXPECT_EQ(document.totals.unpricedLineCount, 1);
    EXPECT_EQ(document.totals, exportTotals(document.lines, QStringLiteral("EUR")));
}

// Lines sort by start, so lines[2] is Acme's 11:00 half hour. Grouping uses the day, client,
// project, billable state, rate (compared by value) and currency. The two Acme hours make 5400 s =
// 1.5 h, which at 150 per hour gives 225. The non-billable Acme line forms its own row.
TEST_F(ExportDocumentBuilderTest, SummaryRowsGroupAlikeLinesOfADayInFirstSeenOrder) {
    projectBilling.insert(acme.project.id, ProjectBillingOverrides{dec("150"), std::nullopt});
    ExportDocumentModel document =
        build(ExportTestData::request(mar5, mar6),
              {ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:00", acme.billable()),
                                            data.item(mar5, "10:00", "10:30", globex.billable()),
                                            data.item(mar5, "11:00", "11:30", acme.billable()),
                                            data.item(mar5, "12:00", "12:15", acme.nonBillable())}),
               ExportTestData::ready(mar6, {data.item(mar6, "09:00", "10:00", acme.billable())})});
    // A rate written 150.00 is the same rate.
    document.lines[2].hourlyRate = dec("150.00");

    const QList<ExportSummaryRow> rows = summarizedExportRows(document.lines);
    ASSERT_EQ(rows.size(), 4);
    const ExportSummaryRow& first = rows[0];
    EXPECT_EQ(first.dayID, mar5.id());
    EXPECT_EQ(first.dayStart, mar5.start);
    EXPECT_EQ(first.clientName, QStringLiteral("Acme"));
    EXPECT_TRUE(first.isBillable);
    EXPECT_EQ(first.hourlyRate, dec("150"));
    EXPECT_EQ(first.currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(first.lineCount, 2);
    EXPECT_EQ(first.actualSeconds, dec("5400"));
    EXPECT_EQ(first.billedSeconds, dec("5400"));
    EXPECT_EQ(first.amount, dec("225"));
    // The rate-less Globex line, the non-billable Acme line, then the next day.
    EXPECT_EQ(rows[1].clientName, QStringLiteral("Globex"));
    EXPECT_EQ(rows[1].hourlyRate, std::nullopt);
    EXPECT_EQ(rows[1].amount, std::nullopt);
    EXPECT_FALSE(rows[2].isBillable);
    EXPECT_EQ(rows[2].amount, std::nullopt);
    EXPECT_EQ(rows[2].lineCount, 1);
    EXPECT_EQ(rows[3].dayID, mar6.id());
}

// Acme has no billing defaults in this test, so only the edited line has a rate, and the two lines
// stay in separate rows.
TEST_F(ExportDocumentBuilderTest, SummaryRowsSplitLinesWithAndWithoutRate) {
    const ExportDocumentModel document =
        build(ExportTestData::request(mar5, mar5),
              {ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:00", acme.billable()),
                                            data.item(mar5, "10:00", "11:00", acme.billable())})});
    QList<ExportLine> lines = document.lines;
    lines[1].hourlyRate = dec("100");
    lines[1].currencyCode = QStringLiteral("EUR");
    EXPECT_EQ(summarizedExportRows(lines).size(), 2);
}

// Sections are keyed by client and project names. acmeTwin shares Acme's section, and both lines
// of "gone" fall under the unavailable names. Globex comes first because its line is seen first.
TEST_F(ExportDocumentBuilderTest, SectionsGroupByClientAndProjectNameInFirstSeenOrder) {
    const ClientAndProject acmeTwin{QStringLiteral("Acme"), QStringLiteral("Website")};
    const ClientAndProject gone{QStringLiteral("x"), QStringLiteral("y")};
    const ExportDocumentModel document = buildExportDocument(
        ExportTestData::request(mar5, mar6),
        {ExportTestData::ready(mar5, {data.item(mar5, "09:00", "10:00", globex.billable()),
                                      data.item(mar5, "10:00", "11:00", acme.billable()),
                                      data.item(mar5, "11:00", "12:00", gone.billable())}),
         ExportTestData::ready(mar6, {data.item(mar6, "09:00", "10:00", acmeTwin.billable()),
                                      data.item(mar6, "10:00", "11:00", gone.nonBillable())})},
        {acme.client, globex.client, acmeTwin.client},
        {acme.project, globex.project, acmeTwin.project}, {}, {}, settings);

    const QList<ExportSection> sections = exportSections(document.lines, QStringLiteral("EUR"));
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].clientName, QStringLiteral("Globex"));
    EXPECT_EQ(sections[1].projectName, QStringLiteral("Website"));
    EXPECT_EQ(sections[1].lines.size(), 2); // two projects of the same names share a section
    EXPECT_EQ(sections[1].lines[1].dayID, mar6.id());
    EXPECT_EQ(sections[2].clientName, QStringLiteral("Unavailable client"));
    EXPECT_EQ(sections[2].projectName, QStringLiteral("Unavailable project"));
    EXPECT_EQ(sections[2].lines.size(), 2);
    for (const ExportSection& section : sections)
        EXPECT_EQ(section.currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(exportSections(document.lines, std::nullopt)[0].currencyCode, std::nullopt);
    EXPECT_FALSE(document.coversSingleClient());
}

// Joining the names with a plain space would make both keys "A B C", but the two sections stay
// apart.
TEST_F(ExportDocumentBuilderTest, SectionKeysKeepClientAndProjectNamesApart) {
    ExportLine a;
    a.clientName = QStringLiteral("A B");
    a.projectName = QStringLiteral("C");
    ExportLine b = a;
    b.clientName = QStringLiteral("A");
    b.projectName = QStringLiteral("B C");
    EXPECT_EQ(exportSections({a, b}, std::nullopt).size(), 2);
}

// An empty document counts as one client, and its zone falls back to the system zone.
TEST_F(ExportDocumentBuilderTest, SingleClientAndDocumentZone) {
    const ExportDocumentModel empty = build(ExportTestData::request(mar5, mar5), {});
    EXPECT_TRUE(empty.coversSingleClient());
    EXPECT_EQ(documentTimeZoneIdentifier(empty), QString::fromUtf8(QTimeZone::systemTimeZoneId()));

    ExportTestData tokyo("Asia/Tokyo");
    const LocalDay tokyoDay = tokyo.day(2024, 3, 5);
    const ExportDocumentModel document =
        build(ExportTestData::request(tokyoDay, tokyoDay),
              {ExportTestData::ready(
                  tokyoDay, {tokyo.item(tokyoDay, "09:00", "10:00", acme.billable()),
                             tokyo.item(tokyoDay, "10:00", "11:00", acme.nonBillable())})});
    EXPECT_TRUE(document.coversSingleClient());
    EXPECT_EQ(documentTimeZoneIdentifier(document), QStringLiteral("Asia/Tokyo"));

    ExportDocumentModel linesOnly = document;
    linesOnly.days.clear();
    // With days cleared, the zone can come only from the lines, so changing the first line's zone
    // shows in the result.
    linesOnly.lines[0].timeZoneIdentifier = QStringLiteral("Europe/Paris");
    EXPECT_EQ(documentTimeZoneIdentifier(linesOnly), QStringLiteral("Europe/Paris"));
}

} // namespace
} // namespace marrowby
