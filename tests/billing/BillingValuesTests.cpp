/*
 * Checks billing value types: RoundingPolicy's raw texts and names, how BillingCurrency reads,
 * checks, lists and picks codes from a locale, how BillingSettings and the two rate types compare
 * and hash, and how seconds are written as hours and minutes. A typed suite runs one rate test
 * over both ClientBillingDefaults and ProjectBillingOverrides, as both are built from the same
 * rate-and-rounding pair. Decimals are built from plain text, so equal values can be written with
 * different trailing zeros.
 */
#include "billing/BillingCurrency.h"
#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/HoursMinutesText.h"
#include "billing/ProjectBillingOverrides.h"
#include "billing/RoundingPolicy.h"

#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// Dereferences the result unchecked, so only valid plain decimal text may be passed.
Decimal dec(const char* text) {
    return *Decimal::fromPlainText(QString::fromLatin1(text));
}

// Reduces a currency to its code, so a mismatch prints as text and a missing currency as nullopt.
std::optional<QString> codeOf(const std::optional<BillingCurrency>& currency) {
    return currency ? std::optional(currency->code()) : std::nullopt;
}

} // namespace

TEST(RoundingPolicy, HasFixedRawTextsAndDisplayNamesInDeclarationOrder) {
    const std::vector<RoundingPolicy> cases = allCases<RoundingPolicy>();
    // The raw and name lists follow allCases order, so index i pairs each case with both texts;
    // the loop also reads each raw text back to its case.
    const QStringList raw{"exact", "nearest-6m", "up-to-next-6m", "nearest-15m", "up-to-next-15m"};
    const QStringList names{"Exact", "Nearest 6 minutes", "Up to next 6 minutes",
                            "Nearest 15 minutes", "Up to next 15 minutes"};
    ASSERT_EQ(cases.size(), 5u);
    EXPECT_EQ(cases.front(), RoundingPolicy::exact);
    EXPECT_EQ(cases.back(), RoundingPolicy::upToNextFifteenMinutes);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rawValue(cases[i]), raw[qsizetype(i)]);
        EXPECT_EQ(displayName(cases[i]), names[qsizetype(i)]);
        EXPECT_EQ(fromRawValue<RoundingPolicy>(raw[qsizetype(i)]), cases[i]);
    }
}

TEST(RoundingPolicy, ReadsOnlyTheExactRawText) {
    // A change of case, surrounding space or partial text gives no policy, and so does empty text.
    for (const char* text : {"Exact", " exact", "exact ", "EXACT", "nearest-6M", "", "6m"})
        EXPECT_FALSE(fromRawValue<RoundingPolicy>(QString::fromLatin1(text))) << text;
}

TEST(BillingCurrency, ReadsAnyThreeLetterCodeTrimmedAndUpperCased) {
    // fromText trims whitespace, including an em space, upper-cases, and takes any three ASCII
    // letters whether or not they are a known code, so xyz gives XYZ. Four letters, digits,
    // non-ASCII letters, an inner space and empty text give nothing.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral(" eur\n"), QStringLiteral("EUR")},
        {QStringLiteral("usd"), QStringLiteral("USD")},
        {QStringLiteral("xyz"), QStringLiteral("XYZ")},
        {QStringLiteral("\u2003Chf\t"), QStringLiteral("CHF")},
        {QStringLiteral("EURO"), std::nullopt},
        {QStringLiteral("E1R"), std::nullopt},
        {QStringLiteral("\u20acUR"), std::nullopt},
        {QStringLiteral("\u00c9UR"), std::nullopt},
        {QStringLiteral("E R"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(codeOf(BillingCurrency::fromText(text)), expected) << text.toStdString();
}

TEST(BillingCurrency, KnowsOnlyTrimmedUpperCaseISOCodes) {
    // Unlike fromText, isKnownCode neither trims nor upper-cases, and it refuses three-letter
    // codes outside the ISO list.
    EXPECT_TRUE(BillingCurrency::isKnownCode(u"EUR"));
    EXPECT_TRUE(BillingCurrency::isKnownCode(u"JPY"));
    EXPECT_FALSE(BillingCurrency::isKnownCode(u"eur"));
    EXPECT_FALSE(BillingCurrency::isKnownCode(u" EUR"));
    EXPECT_FALSE(BillingCurrency::isKnownCode(u"XYZ"));
    EXPECT_FALSE(BillingCurrency::isKnownCode(u"EURO"));
    EXPECT_FALSE(BillingCurrency::isKnownCode(u""));
}

TEST(BillingCurrency, OffersTheKnownCodesInAscendingOrder) {
    const QStringList& codes = BillingCurrency::selectableCodes();
    // The list has as many entries as isoCodes, sorted and with no adjacent repeats, and each
    // entry must be a known code.
    EXPECT_EQ(codes.size(), BillingCurrency::isoCodes().size());
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_TRUE(std::adjacent_find(codes.begin(), codes.end()) == codes.end());
    for (const char* code : {"CHF", "EUR", "GBP", "JPY", "USD"})
        EXPECT_TRUE(codes.contains(QString::fromLatin1(code))) << code;
    for (const QString& code : codes)
        EXPECT_TRUE(BillingCurrency::isKnownCode(code)) << code.toStdString();
    // The same address on a second call shows the list is built once and handed out by reference.
    EXPECT_EQ(&codes, &BillingCurrency::selectableCodes()); // built once
}

TEST(BillingCurrency, DefaultsToTheLocaleCurrencyWhenItIsKnown) {
    EXPECT_EQ(codeOf(BillingCurrency::localeDefault(QLocale(QLocale::German, QLocale::Germany))),
              QStringLiteral("EUR"));
    EXPECT_EQ(
        codeOf(BillingCurrency::localeDefault(QLocale(QLocale::English, QLocale::UnitedStates))),
        QStringLiteral("USD"));
    EXPECT_EQ(codeOf(BillingCurrency::localeDefault(QLocale(QLocale::Japanese, QLocale::Japan))),
              QStringLiteral("JPY"));
    // The C locale and region-wide locales such as Latin American Spanish name no currency.
    EXPECT_FALSE(BillingCurrency::localeDefault(QLocale::c()));
    EXPECT_FALSE(BillingCurrency::localeDefault(QLocale(QStringLiteral("es_419"))));
    // A locale's code outside the ISO list gives no currency.
    EXPECT_EQ(codeOf(BillingCurrency::knownCurrency(u" chf\n")), QStringLiteral("CHF"));
    EXPECT_FALSE(BillingCurrency::knownCurrency(u"XYZ"));
    EXPECT_FALSE(BillingCurrency::knownCurrency(u""));
}

TEST(BillingCurrency, EqualsAndHashesByCode) {
    EXPECT_EQ(BillingCurrency::fromText(u"eur"), BillingCurrency::fromText(u"EUR"));
    EXPECT_NE(BillingCurrency::fromText(u"EUR"), BillingCurrency::fromText(u"USD"));
    EXPECT_EQ(qHash(*BillingCurrency::fromText(u"eur")), qHash(*BillingCurrency::fromText(u"EUR")));
}

TEST(BillingSettings, ComparesCurrencyAndRoundingFieldByField) {
    // Both the currency and the rounding are optional.
    const BillingSettings euroNearest{BillingCurrency::fromText(u"EUR"),
                                      RoundingPolicy::nearestSixMinutes};
    // Lower-case text reads to the same code, so both settings are equal and hash equally.
    EXPECT_EQ(euroNearest, (BillingSettings{BillingCurrency::fromText(u"eur"),
                                            RoundingPolicy::nearestSixMinutes}));
    EXPECT_EQ(qHash(euroNearest), qHash(BillingSettings{BillingCurrency::fromText(u"eur"),
                                                        RoundingPolicy::nearestSixMinutes}));
    EXPECT_NE(euroNearest, (BillingSettings{std::nullopt, RoundingPolicy::nearestSixMinutes}));
    EXPECT_NE(euroNearest, (BillingSettings{BillingCurrency::fromText(u"EUR"), std::nullopt}));
    EXPECT_NE(euroNearest, (BillingSettings{BillingCurrency::fromText(u"EUR"),
                                            RoundingPolicy::upToNextSixMinutes}));
    // Default settings, with neither currency nor rounding, equal each other.
    EXPECT_EQ(BillingSettings{}, BillingSettings{});
}

template <typename Billing> class BillingRates : public ::testing::Test {};
using BillingTypes = ::testing::Types<ClientBillingDefaults, ProjectBillingOverrides>;
TYPED_TEST_SUITE(BillingRates, BillingTypes);

TYPED_TEST(BillingRates, CompareRatesAsNumbersAndTellNoRateFromZero) {
    // 87.5 and 87.50 are the same number, so the rates are equal and hash equally with seed 3.
    const TypeParam rate{dec("87.5"), RoundingPolicy::exact};
    EXPECT_EQ(rate, (TypeParam{dec("87.50"), RoundingPolicy::exact}));
    EXPECT_EQ(qHash(rate, 3), qHash(TypeParam{dec("87.50"), RoundingPolicy::exact}, 3));
    EXPECT_NE(rate, (TypeParam{dec("87.51"), RoundingPolicy::exact}));
    EXPECT_NE(rate, (TypeParam{dec("87.5"), std::nullopt}));
    EXPECT_NE(rate, (TypeParam{dec("87.5"), RoundingPolicy::nearestFifteenMinutes}));
    // A default Decimal is a rate that is present, and it differs from no rate in both equality
    // and hash.
    EXPECT_NE((TypeParam{Decimal(), std::nullopt}), (TypeParam{std::nullopt, std::nullopt}));
    EXPECT_NE(qHash(TypeParam{Decimal(), std::nullopt}),
              qHash(TypeParam{std::nullopt, std::nullopt}));
    // A default-constructed value has neither a rate nor a rounding.
    EXPECT_EQ((TypeParam{}), (TypeParam{std::nullopt, std::nullopt}));
}

TEST(HoursMinutesText, WritesMinutesUnderAnHourAndPaddedMinutesAfter) {
    // Under 3600 seconds only whole minutes show, rounded down (59 gives 0m, 3599 gives 59m). From
    // an hour on, minutes are padded to two digits (3660 gives 1h 01m), and fractions are still
    // dropped (3659.9 gives 1h 00m). Hours have no 24 limit (90000 gives 25h), and negatives give
    // 0m. The last case, 36000000000000000000000 / 3600 = 10^19 hours, is past signed 64-bit range
    // and is still written in full.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0m"},
        {"59", "0m"},
        {"3599", "59m"},
        {"3600", "1h 00m"},
        {"3660", "1h 01m"},
        {"3900", "1h 05m"},
        {"36600", "10h 10m"},
        {"45000", "12h 30m"},
        {"90000", "25h 00m"},
        {"-30", "0m"},
        {"2700", "45m"},
        {"3659.9", "1h 00m"},
        {"36000000000000000000000", "10000000000000000000h 00m"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(hoursMinutesText(dec(seconds)), QString::fromLatin1(expected)) << seconds;
}
