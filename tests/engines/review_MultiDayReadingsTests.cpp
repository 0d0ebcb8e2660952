/*
 * Checks the multi-day reading helpers. localDaysBetween lists calendar days between two days.
 * workTotals and combineDayLines add up ReviewedDayLine seconds, amounts and account names under
 * client and project filters. readingsByDayKey indexes readings by day id, and mergedDayLines
 * folds alike lines into groups whose filtered totals must equal those of the original lines. The
 * total amount is withheld when a billable reviewed line is unpriced or no currency is set, while
 * knownAmount keeps the part that is known.
 */
#include "ReviewTestData.h"
#include "review/engine/MultiDayReadings.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

// Dereferences the parse result unchecked, so every literal passed here must be a valid plain
// decimal.
Decimal dec(const char* text) {
    return *Decimal::fromPlainText(QString::fromLatin1(text));
}

BillingCurrency euro() {
    return *BillingCurrency::fromText(u"EUR");
}

// Maps an ISO date to a LocalDay of the test calendar, whose zone the tests below show to be
// Europe/Berlin.
LocalDay berlinDay(const char* date) {
    return calendar().dayOfDate(QDate::fromString(QString::fromLatin1(date), Qt::ISODate));
}

// Takes each name next to its identifier but stores identifiers first, then names, in the struct's
// order. The same seconds fill both seconds fields, so billed and tracked seconds always match in
// these tests.
ReviewedDayLine line(std::optional<QUuid> client, std::optional<QString> clientName,
                     std::optional<QUuid> project, std::optional<QString> projectName, int seconds,
                     bool billable, bool reviewed, std::optional<Decimal> amount = std::nullopt) {
    return ReviewedDayLine{client,
                           project,
                           std::move(clientName),
                           std::move(projectName),
                           Decimal(seconds),
                           Decimal(seconds),
                           billable,
                           reviewed,
                           amount};
}

} // namespace

TEST(LocalDaysBetween, ListsEveryCalendarDayInEitherOrder) {
    const LocalDay first = berlinDay("2026-03-28");
    const LocalDay last = berlinDay("2026-03-30");
    const QList<LocalDay> days = localDaysBetween(first, last, calendar());
    // Across the change to summer time the 29th is one entry of 23 hours.
    EXPECT_EQ(days, (QList<LocalDay>{first, berlinDay("2026-03-29"), last}));
    EXPECT_EQ(days[2].start - days[1].start, 23 * 3600);
    // Swapped bounds give the same ascending list, and equal bounds give just that day.
    EXPECT_EQ(localDaysBetween(last, first, calendar()), days);
    EXPECT_EQ(localDaysBetween(first, first, calendar()), QList<LocalDay>{first});
}

TEST(LocalDaysBetween, KeepsTheLowerStartAndUsesTheCalendarsZone) {
    // offStart is an hour past its day's start, and both bounds name another zone, so the
    // calendar's zone and the given lower start are what count.
    const LocalDay offStart{berlinDay("2026-03-10").start + 3600, QStringLiteral("Asia/Tokyo")};
    const LocalDay upper{berlinDay("2026-03-11").start, QStringLiteral("Asia/Tokyo")};
    const QList<LocalDay> days = localDaysBetween(offStart, upper, calendar());
    ASSERT_EQ(days.size(), 2);
    // The first entry keeps the lower bound's start unchanged rather than moving it to the day's
    // start, while the next entry is a whole calendar day.
    EXPECT_EQ(days[0].start, offStart.start);
    EXPECT_EQ(days[1], berlinDay("2026-03-11"));
    for (const LocalDay& day : days)
        EXPECT_EQ(day.timeZoneIdentifier, QStringLiteral("Europe/Berlin"));
}

TEST(WorkTotals, OfNoLinesIsZero) {
    const ReviewedWorkTotals totals = workTotals({}, euro());
    // Empty input equals the default totals: zero seconds, no amount and no lines.
    EXPECT_EQ(totals, ReviewedWorkTotals{});
    EXPECT_EQ(totals.billedSeconds, Decimal());
    EXPECT_EQ(totals.amount, std::nullopt);
    EXPECT_EQ(totals.lineCount, 0);
}

TEST(WorkTotals, CountsMoneyOnlyForBillableReviewedLines) {
    const QUuid a = id(0xC1), p = id(0xA1), q = id(0xA2);
    // priced and unpriced are billable reviewed lines of one client under projects P and Q; block
    // is billable but unreviewed and unnamed.
    const ReviewedDayLine priced =
        line(a, QStringLiteral("A"), p, QStringLiteral("P"), 1080, true, true, Decimal(45));
    const ReviewedDayLine unpriced =
        line(a, QStringLiteral("A"), q, QStringLiteral("Q"), 900, true, true);
    const ReviewedDayLine block =
        line(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 300, true, false);

    // One billable reviewed line lacks an amount, so the amount is withheld while knownAmount
    // keeps 45; block is unreviewed and so not counted as unpriced. Seconds add over all lines:
    // 1080 + 900 + 300 = 2280.
    const ReviewedWorkTotals partly = workTotals({priced, unpriced, block}, euro());
    EXPECT_EQ(partly.amount, std::nullopt);
    EXPECT_EQ(partly.knownAmount, Decimal(45));
    EXPECT_EQ(partly.unpricedBillableCount, 1);
    EXPECT_EQ(partly.billedSeconds, Decimal(2280));
    EXPECT_EQ(partly.trackedSeconds, Decimal(2280));
    EXPECT_EQ(partly.accountNames, (QStringList{"A", "P", "Q"}));
    EXPECT_EQ(partly.lineCount, 3);

    ReviewedDayLine second = unpriced;
    second.amount = dec("21.875");
    // Pricing the second line at 21.875 gives 45 + 21.875 = 66.875 for both amounts.
    const ReviewedWorkTotals full = workTotals({priced, second, block}, euro());
    EXPECT_EQ(full.amount, dec("66.875"));
    EXPECT_EQ(full.knownAmount, dec("66.875"));
    EXPECT_EQ(full.unpricedBillableCount, 0);
    // Without a currency the known amount stays, the amount goes.
    EXPECT_EQ(workTotals({priced, second}, std::nullopt).amount, std::nullopt);
    EXPECT_EQ(workTotals({priced, second}, std::nullopt).knownAmount, dec("66.875"));

    // With no billable reviewed line, neither amount is given and nothing counts as unpriced.
    const ReviewedWorkTotals unbillable = workTotals(
        {line(a, QStringLiteral("A"), p, QStringLiteral("P"), 60, false, true), block}, euro());
    EXPECT_EQ(unbillable.amount, std::nullopt);
    EXPECT_EQ(unbillable.knownAmount, std::nullopt);
    EXPECT_EQ(unbillable.unpricedBillableCount, 0);
}

TEST(WorkTotals, AccountNamesAreDistinctUnderCanonicalEquivalence) {
    // Both strings spell Café, one with a precomposed accent and one with a combining accent,
    // which are canonically equivalent.
    const QString precomposed = QString::fromUtf8("Caf\u00e9");
    const QString decomposed = QString::fromUtf8("Cafe\u0301");
    const ReviewedWorkTotals totals =
        workTotals({line(id(1), precomposed, id(2), QStringLiteral("Menu"), 60, false, true),
                    line(id(1), decomposed, id(3), precomposed, 60, false, true)},
                   std::nullopt);
    // Client and project names share one list, and both later spellings match the first one, which
    // is the one kept.
    EXPECT_EQ(totals.accountNames, (QStringList{precomposed, QStringLiteral("Menu")}));
}

TEST(CombineDayLines, FiltersByClientAndProject) {
    const QUuid a = id(0xC1), b = id(0xC2), p = id(0xA1), q = id(0xA2);
    ReviewedDayReading reading;
    reading.currency = euro();
    // Seconds are a/p 100, b/p 200, a/q 400 and an unassigned 800.
    reading.lines = {
        line(a, QStringLiteral("A"), p, QStringLiteral("P"), 100, true, true, Decimal(1)),
        line(b, QStringLiteral("B"), p, QStringLiteral("P"), 200, true, true, Decimal(2)),
        line(a, QStringLiteral("A"), q, QStringLiteral("Q"), 400, false, true),
        line(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 800, false, false),
    };
    EXPECT_EQ(combineDayLines(reading, std::nullopt, std::nullopt).billedSeconds, Decimal(1500));
    // Client a selects 100 + 400 and project p selects 100 + 200, whose amounts 1 + 2 give 3; the
    // unassigned line counts only without a filter.
    EXPECT_EQ(combineDayLines(reading, a, std::nullopt).billedSeconds, Decimal(500));
    EXPECT_EQ(combineDayLines(reading, std::nullopt, p).billedSeconds, Decimal(300));
    EXPECT_EQ(combineDayLines(reading, std::nullopt, p).amount, Decimal(3));
    EXPECT_EQ(combineDayLines(reading, a, p).lineCount, 1);
    EXPECT_EQ(combineDayLines(reading, b, q).lineCount, 0);
}

TEST(ReadingsByDayKey, IndexesReadingsByTheirDayKey) {
    ReviewedDayReading first, second;
    first.day = berlinDay("2026-03-10");
    second.day = berlinDay("2026-03-11");
    // Keys are each reading's day.id(), so two distinct days give two entries.
    const QHash<QString, ReviewedDayReading> byKey = readingsByDayKey({first, second});
    EXPECT_EQ(byKey.size(), 2);
    EXPECT_EQ(byKey.value(second.day.id()), second);
}

TEST(MergedDayLines, GiveTheLinesTotalsUnderEveryFilterAndCurrency) {
    const QUuid a = id(0xC1), b = id(0xC2), p = id(0xA1), q = id(0xA2);
    const QString precomposed = QString::fromUtf8("Caf\u00e9");
    const QString decomposed = QString::fromUtf8("Cafe\u0301");
    // Lines priced at this long third are summed in a different grouping after merging, so the
    // equality checks below show that regrouping leaves the totals equal.
    const Decimal third = dec("0.3333333333333333333333333333333333333");
    const ReviewedDayLine block =
        line(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 300, false, false);
    ReviewedDayReading reading;
    reading.lines = {
        line(a, QStringLiteral("A"), p, QStringLiteral("P"), 100, true, true, third),
        block,
        line(a, QStringLiteral("A"), p, QStringLiteral("P"), 200, true, true, dec("12.5")),
        // Unpriced, not billable, not reviewed or named otherwise: each its own.
        line(a, QStringLiteral("A"), p, QStringLiteral("P"), 400, true, true),
        line(a, QStringLiteral("A"), p, QStringLiteral("P"), 800, false, true),
        line(a, QStringLiteral("A"), p, QStringLiteral("P"), 1600, true, false),
        line(a, precomposed, q, QStringLiteral("Q"), 60, true, true, third),
        line(a, decomposed, q, QStringLiteral("Q"), 60, true, true, third),
        line(b, QStringLiteral("B"), q, precomposed, 30, true, true, third),
        line(a, QStringLiteral("A"), p, QStringLiteral("P"), 100, true, true, third),
        line(a, QStringLiteral("A"), p, QStringLiteral("P"), 400, true, true),
        block,
        line(b, QStringLiteral("B"), q, precomposed, 30, true, true, third),
    };
    // The eight groups are: the three priced a/p lines, the two blocks, the two unpriced a/p
    // lines, the unbillable line, the unreviewed line, each Café client separately (names are
    // compared exactly here), and the two b lines.
    const QList<MergedDayLine> merged = mergedDayLines(reading.lines);
    ASSERT_EQ(merged.size(), 8);
    // In the order of their first lines, with their lines' sums.
    EXPECT_EQ(merged[0].line.billedSeconds, Decimal(400));
    EXPECT_EQ(merged[0].line.amount, third + dec("12.5") + third);
    EXPECT_EQ(merged[0].lineCount, 3);
    EXPECT_EQ(merged[1].line.trackedSeconds, Decimal(600));
    EXPECT_EQ(merged[1].lineCount, 2);
    EXPECT_EQ(merged[2].line.amount, std::nullopt);
    EXPECT_EQ(merged[2].lineCount, 2);

    // other matches no line, so it checks that an empty selection totals the same both ways.
    const std::optional<QUuid> none, other = id(0xFF);
    const std::pair<std::optional<QUuid>, std::optional<QUuid>> filters[] = {
        {none, none}, {a, none}, {b, none}, {none, p},     {none, q},
        {a, p},       {a, q},    {b, p},    {other, none},
    };
    // Each filter is tried with and without a currency; the merged overload takes the currency as
    // an argument, while the flat one reads it from the reading.
    for (const std::optional<BillingCurrency>& currency :
         {std::optional<BillingCurrency>(euro()), std::optional<BillingCurrency>()}) {
        reading.currency = currency;
        for (const auto& [client, project] : filters) {
            // Labels a failing iteration with whether a currency is set and the filter ids, where
            // a null id stands for no filter.
            SCOPED_TRACE(
                QStringLiteral("%1 %2 %3")
                    .arg(currency.has_value())
                    .arg(client.value_or(QUuid()).toString(), project.value_or(QUuid()).toString())
                    .toStdString());
            EXPECT_EQ(combineDayLines(merged, currency, client, project),
                      combineDayLines(reading, client, project));
        }
    }
    // lineCount counts the 13 original lines, not the 8 groups.
    EXPECT_EQ(combineDayLines(merged, euro(), none, none).lineCount, 13);
    EXPECT_TRUE(mergedDayLines({}).isEmpty());
}
