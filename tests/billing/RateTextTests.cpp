/*
 * Checks the helpers that turn typed text into an hourly rate, or into the sentence saying why it
 * can't be one. hourlyRateProblem, optionalHourlyRate and parsedHourlyRate run on the same cases.
 * Blank text gives no rate and no problem, and trimmed plain decimals are accepted. Negative
 * values and rates with more than 38 significant digits are refused, and text that is too long is
 * refused before it is read. The lower-level helpers for plain decimal syntax, significant digit
 * counts and locale-free reading are checked on their own.
 */
#include "billing/RateText.h"

#include <QElapsedTimer>
#include <QLocale>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// The sentences are compared exactly, so any change of wording must be made here too.
const QString kNotANumber = QStringLiteral("Enter a number, for example 150 or 87.50.");
const QString kTooManyDigits = QStringLiteral("That rate has more digits than can be stored "
                                              "exactly. Use at most 38 significant digits.");
const QString kNegative = QStringLiteral("An hourly rate cannot be negative.");

// Compares by plainText, which is what shows that 87.50 becomes 87.5 and 007 becomes 7.
std::optional<std::string> textOf(const std::optional<Decimal>& value) {
    return value ? std::optional(value->plainText().toStdString()) : std::nullopt;
}

} // namespace

TEST(RateText, JudgesRateTextWithItsSentences) {
    struct Case {
        QString text;
        std::optional<QString> problem;
        std::optional<std::string> rate; // what optionalHourlyRate gives
    };
    // Blank text, including a no-break space and an em space, gives neither a problem nor a rate.
    // Only ASCII digits with at most one leading sign and one dot count as numbers. -0 is zero
    // rather than negative. The length cases show that trimmed text of 64 characters is read but
    // 65 is refused with the digit sentence, whatever its significant digits.
    const Case cases[] = {
        {QStringLiteral("  87.50 "), std::nullopt, "87.5"},
        {QStringLiteral("150"), std::nullopt, "150"},
        {QString(), std::nullopt, std::nullopt},
        {QStringLiteral(" \t\n\u00a0\u2003"), std::nullopt, std::nullopt},
        {QStringLiteral("1,50"), kNotANumber, std::nullopt},
        {QStringLiteral("."), kNotANumber, std::nullopt},
        {QStringLiteral("-"), kNotANumber, std::nullopt},
        {QStringLiteral("1e3"), kNotANumber, std::nullopt},
        {QStringLiteral("5 EUR"), kNotANumber, std::nullopt},
        {QStringLiteral("\u0661\u0665\u0660"), kNotANumber, std::nullopt}, // Arabic-Indic 150
        {QStringLiteral("\uff11\uff15"), kNotANumber, std::nullopt},       // full-width 15
        {QStringLiteral("--5"), kNotANumber, std::nullopt},
        {QStringLiteral("5-"), kNotANumber, std::nullopt},
        {QStringLiteral("1.2.3"), kNotANumber, std::nullopt},
        {QStringLiteral("$5"), kNotANumber, std::nullopt},
        {QStringLiteral("-5"), kNegative, std::nullopt},
        {QStringLiteral("-0.01"), kNegative, std::nullopt},
        {QStringLiteral("-0"), std::nullopt, "0"},
        {QStringLiteral("+0"), std::nullopt, "0"},
        {QStringLiteral("+5"), std::nullopt, "5"},
        {QStringLiteral("007"), std::nullopt, "7"},
        {QStringLiteral(".5"), std::nullopt, "0.5"},
        {QStringLiteral("5."), std::nullopt, "5"},
        {QStringLiteral("12345678901234567890123456789012345678"), std::nullopt,
         "12345678901234567890123456789012345678"},
        {QStringLiteral("0.00012345678901234567890123456789012345678000"), std::nullopt,
         "0.00012345678901234567890123456789012345678"},
        {QStringLiteral("123456789012345678901234567890123456789"), kTooManyDigits, std::nullopt},
        {QStringLiteral("1.23456789012345678901234567890123456789"), kTooManyDigits, std::nullopt},
        // The digit limit is checked before the sign: too many digits is the sentence shown.
        {QStringLiteral("-123456789012345678901234567890123456789"), kTooManyDigits, std::nullopt},
        {QStringLiteral("1") + QString(42, u'0'), std::nullopt, "1" + std::string(42, '0')},
        // Few significant digits, but a text longer than any rate is refused before it is read.
        {QStringLiteral(" 1") + QString(63, u'0') + QStringLiteral(" "), std::nullopt,
         "1" + std::string(63, '0')},
        {QStringLiteral("1") + QString(64, u'0'), kTooManyDigits, std::nullopt},
        {QStringLiteral("0.") + QString(62, u'0') + QStringLiteral("1"), kTooManyDigits,
         std::nullopt},
    };
    // optionalHourlyRate and parsedHourlyRate must agree on every case, and a rate appears only
    // where no problem is reported.
    for (const auto& c : cases) {
        const std::string label = c.text.toStdString();
        EXPECT_EQ(hourlyRateProblem(c.text), c.problem) << label;
        EXPECT_EQ(textOf(optionalHourlyRate(c.text)), c.rate) << label;
        EXPECT_EQ(textOf(parsedHourlyRate(c.text)), c.rate) << label;
    }
}

TEST(RateText, RefusesAHugeTextWithoutReadingIt) {
    // A 300001-character text, far past the length limit.
    const QString huge = QStringLiteral("1") + QString(300'000, u'0');
    QElapsedTimer timer;
    timer.start();
    // Refused on length alone, with the same sentence as too many digits.
    EXPECT_EQ(hourlyRateProblem(huge), kTooManyDigits);
    EXPECT_EQ(optionalHourlyRate(huge), std::nullopt);
    // Reading it as a decimal takes most of a second.
    EXPECT_LT(timer.elapsed(), 100);
}

TEST(RateText, RecognisesPlainDecimalText) {
    // Plain text is one optional sign, then digits on at least one side of a single dot, with no
    // whitespace, grouping, exponent or symbol.
    for (const char* plain : {"150", "87.50", "-3", "+5", ".5", "5.", "-.5", "0"})
        EXPECT_TRUE(isPlainDecimalText(QString::fromLatin1(plain))) << plain;
    for (const char* notPlain :
         {"", ".", "-", "+", "1,5", "1 000", "1e3", "$5", "--5", "5-", "1..2", "+-5", " 5"})
        EXPECT_FALSE(isPlainDecimalText(QString::fromLatin1(notPlain))) << notPlain;
}

TEST(RateText, CountsSignificantDigitsBetweenTheOuterNonZeroDigits) {
    // Counts from the first to the last non-zero digit, inner zeros included, and skips signs,
    // dots and letters: 87.50 counts 8, 7 and 5 for 3, and 1.0001 gives 5. Text with no non-zero
    // digit gives 0.
    const std::pair<const char*, qsizetype> cases[] = {
        {"150", 2}, {"87.50", 3},  {"0.001", 1}, {"100000", 1}, {"0.000", 0},
        {"", 0},    {"-10.01", 4}, {"007", 1},   {"1.0001", 5}, {"a1b2c", 2},
    };
    for (const auto& [text, count] : cases)
        EXPECT_EQ(significantDigitCount(QString::fromLatin1(text)), count) << text;
}

TEST(RateText, ReadsDecimalsWrittenAsPlainTextInAnyLocale) {
    // The German default locale writes decimals with a comma, yet dot text still reads and comma
    // text does not, so reading ignores the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The 48-digit case reads, so the 38-digit limit belongs to rate checking, not to reading a
    // decimal.
    const std::pair<QString, std::optional<std::string>> cases[] = {
        {QStringLiteral("1.5"), "1.5"},
        {QStringLiteral(" 100\n"), "100"},
        {QStringLiteral("-0.25"), "-0.25"},
        {QStringLiteral("-.25"), "-0.25"},
        {QStringLiteral("+7"), "7"},
        {QStringLiteral("123456789012345678901234567890123456789.123456789"),
         "123456789012345678901234567890123456789.123456789"},
        {QStringLiteral("1,5"), std::nullopt},
        {QStringLiteral("1.000,5"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("NaN"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("1e3"), std::nullopt},
        {QStringLiteral("12abc"), std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(textOf(decimalFromPlainText(text)), expected) << text.toStdString();
    // Sets the default locale back to US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}
