/*
 * Checks Decimal, an exact decimal number type: parsing and writing plain text, arithmetic,
 * rounding, comparison, hashing and conversion to double. Values are made from text with the dec
 * helper and read back with textOf, so most expectations compare canonical text, with no exponent,
 * no trailing fraction zeros and no negative zero. Addition and subtraction stay exact at any
 * length. Multiplication and division keep 38 significant digits and round halves away from zero.
 */
#include "domain/Decimal.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// Throws on text that does not parse, so a mistyped case fails the test loudly instead of feeding
// an empty optional into the arithmetic.
Decimal dec(const char* text) {
    auto value = Decimal::fromPlainText(QString::fromLatin1(text));
    if (!value)
        throw std::invalid_argument(text);
    return *value;
}

std::string textOf(const Decimal& value) {
    return value.plainText().toStdString();
}

} // namespace

TEST(Decimal, ParsesOnlyPlainDigitsWithAnOptionalMinusAndFraction) {
    // Only ASCII digits parse, with an optional leading minus and an optional fraction that has
    // digits on both sides of the point. Leading zeros and trailing fraction zeros are dropped,
    // and minus zero reads back as 0. A plus sign, a second minus, separators, spaces, exponents
    // and non-ASCII digits give no value.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"150", "150"},
        {"150.00", "150"},
        {"87.50", "87.5"},
        {"-0", "0"},
        {"-0.000", "0"},
        {"007", "7"},
        {"-12.0340", "-12.034"},
        {"0.001", "0.001"},
        {"1000000000000000000000000000000000000000000",
         "1000000000000000000000000000000000000000000"},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {".5", std::nullopt},
        {"5.", std::nullopt},
        {"+5", std::nullopt},
        {"--5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,5", std::nullopt},
        {"1 000", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1e3", std::nullopt},
        {"NaN", std::nullopt},
        {"\xd9\xa5", std::nullopt}, // ARABIC-INDIC DIGIT FIVE
    };
    for (const auto& [text, expected] : cases) {
        const auto parsed = Decimal::fromPlainText(QString::fromUtf8(text));
        EXPECT_EQ(parsed ? std::optional(textOf(*parsed)) : std::nullopt, expected) << text;
    }
}

TEST(Decimal, KeepsMoreThanThirtyEightDigitsExactlyThroughTextAndAddition) {
    // This value has 39 integer and 9 fraction digits, more than multiplication keeps, and still
    // reads back unchanged.
    const char* longText = "123456789012345678901234567890123456789.123456789";
    EXPECT_EQ(textOf(dec(longText)), longText);
    EXPECT_EQ(textOf(dec("99999999999999999999999999999999999999") + dec("0.00000001")),
              "99999999999999999999999999999999999999.00000001");
    EXPECT_EQ(textOf(dec("1000000000000000000000000000000000000000") - dec("0.1")),
              "999999999999999999999999999999999999999.9");
    EXPECT_EQ(textOf(dec("0.1") + dec("0.2")), "0.3");
    EXPECT_EQ(textOf(dec("87.5") - dec("87.50")), "0");
    EXPECT_EQ(textOf(dec("-3") + dec("1.25")), "-1.75");
    // Where a sum leaves a machine word, in its parts, their scaling or the sum itself.
    EXPECT_EQ(textOf(dec("9223372036854775807") + dec("1")), "9223372036854775808");
    EXPECT_EQ(textOf(dec("-9223372036854775807") - dec("2")), "-9223372036854775809");
    // 4611686018427387904 is 2 to the 62, so the sum is 2 to the 63, one past the largest int64.
    EXPECT_EQ(textOf(dec("4611686018427387904") + dec("4611686018427387904")),
              "9223372036854775808");
    // Bringing 922337203685477581 to 0.1's scale multiplies it by 10 to 9223372036854775810, which
    // is past the largest int64. In the next two lines, scaling 1 to 19 or 20 fraction digits
    // overflows in the same way.
    EXPECT_EQ(textOf(dec("922337203685477581") + dec("0.1")), "922337203685477581.1");
    EXPECT_EQ(textOf(dec("1") + dec("0.0000000000000000001")), "1.0000000000000000001");
    EXPECT_EQ(textOf(dec("1") + dec("0.00000000000000000001")), "1.00000000000000000001");
    EXPECT_EQ(textOf(dec("123.45") + dec("-123.45")), "0");
    EXPECT_EQ(textOf(dec("0.25") + dec("0.75")), "1");
}

TEST(Decimal, WritesPlainTextWithoutExponentOrTrailingZeros) {
    // fromParts(c, e) is c times ten to the e, so (15, 3) is 15000 and (-15, -4) is -0.0015. Zero
    // prints as 0 whatever its exponent, and the int64 minimum prints in full.
    EXPECT_EQ(textOf(Decimal()), "0");
    EXPECT_EQ(textOf(Decimal(3600)), "3600");
    EXPECT_EQ(textOf(Decimal(-42)), "-42");
    EXPECT_EQ(textOf(Decimal(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(textOf(Decimal::fromParts(15, 3)), "15000");
    EXPECT_EQ(textOf(Decimal::fromParts(-15, -4)), "-0.0015");
    EXPECT_EQ(textOf(Decimal::fromParts(1500, -2)), "15");
    EXPECT_EQ(textOf(Decimal::fromParts(0, -7)), "0");
}

TEST(Decimal, MultipliesAndDividesToThirtyEightSignificantDigitsHalvesAwayFromZero) {
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* expected;
    };
    // Each result keeps 38 significant digits. (10^38 - 1) squared is 10^76 - 2*10^38 + 1, and
    // dropping the final 1 leaves 37 nines, an 8 and 38 zeros. 1000/3600 is 0.2777..., and its
    // 39th digit, a 7, rounds the last kept 7 up to 8.
    const Case cases[] = {
        {"150", '*', "1.5", "225"},
        {"87.5", '*', "0.1", "8.75"},
        {"-2", '*', "3", "-6"},
        // 39 nines times 1 is rounded to 38 digits and carries into a new digit.
        {"999999999999999999999999999999999999999", '*', "1",
         "1000000000000000000000000000000000000000"},
        // Exactly half a unit of the 38th digit goes away from zero, for either sign.
        {"10000000000000000000000000000000000000.5", '*', "1",
         "10000000000000000000000000000000000001"},
        {"-10000000000000000000000000000000000000.5", '*', "1",
         "-10000000000000000000000000000000000001"},
        {"10000000000000000000000000000000000000.49", '*', "1",
         "10000000000000000000000000000000000000"},
        // Just below and at a power of ten, where a value's count of digits changes.
        {"9999999999999999999999999999999999999.9", '*', "1",
         "9999999999999999999999999999999999999.9"},
        {"10000000000000000000000000000000000000.1", '*', "1",
         "10000000000000000000000000000000000000"},
        {"99999999999999999999999999999999999999", '*', "99999999999999999999999999999999999999",
         "9999999999999999999999999999999999999800000000000000000000000000000000000000"},
        {"1", '/', "3", "0.33333333333333333333333333333333333333"},
        {"2", '/', "3", "0.66666666666666666666666666666666666667"},
        {"-2", '/', "3", "-0.66666666666666666666666666666666666667"},
        {"2", '/', "-3", "-0.66666666666666666666666666666666666667"},
        {"-2", '/', "-3", "0.66666666666666666666666666666666666667"},
        {"1000", '/', "3600", "0.27777777777777777777777777777777777778"},
        {"5400", '/', "3600", "1.5"},
        {"179", '/', "360", "0.49722222222222222222222222222222222222"},
        {"180", '/', "360", "0.5"},
        {"0", '/', "7", "0"},
        {"1", '/', "0.0008", "1250"},
        // A quotient whose 39th digit is exactly 5 with nothing after it rounds away from zero.
        {"20000000000000000000000000000000000001", '/', "2",
         "10000000000000000000000000000000000001"},
        {"-20000000000000000000000000000000000001", '/', "2",
         "-10000000000000000000000000000000000001"},
    };
    for (const auto& c : cases) {
        const Decimal result = c.op == '*' ? dec(c.a) * dec(c.b) : dec(c.a) / dec(c.b);
        EXPECT_EQ(textOf(result), c.expected) << c.a << ' ' << c.op << ' ' << c.b;
    }
}

TEST(Decimal, DivisionByZeroGivesNoValueOrTheDocumentedException) {
    // dividedBy reports a zero divisor as an empty optional, at any scale and even for zero over
    // zero, while operator/ throws DecimalDivisionByZero.
    EXPECT_FALSE(dec("5").dividedBy(dec("0.000")).has_value());
    EXPECT_FALSE(Decimal().dividedBy(Decimal()).has_value());
    EXPECT_THROW(dec("5") / Decimal(), DecimalDivisionByZero);
    EXPECT_EQ(dec("5").dividedBy(dec("2")), dec("2.5"));
}

TEST(Decimal, RoundsToAScalePlainAndUp) {
    using R = Decimal::Rounding;
    struct Case {
        const char* value;
        int scale;
        R mode;
        const char* expected;
    };
    // Scale is the number of fraction digits kept, and a negative scale rounds left of the point,
    // so 125 at -1 becomes 130. plain rounds halves away from zero. up rounds toward positive
    // infinity (-2.9 gives -2, -0.5 gives 0), and down rounds toward negative infinity (-2.1 gives
    // -3). A scale finer than the value leaves it unchanged.
    const Case cases[] = {
        {"0.5", 0, R::plain, "1"},
        {"0.49722222222222222222222222222222222222", 0, R::plain, "0"},
        {"2.5", 0, R::plain, "3"},
        {"-2.5", 0, R::plain, "-3"},
        {"-2.4", 0, R::plain, "-2"},
        {"1.005", 2, R::plain, "1.01"},
        {"-1.005", 2, R::plain, "-1.01"},
        {"1.0049", 2, R::plain, "1"},
        {"125", -1, R::plain, "130"},
        {"180", 0, R::plain, "180"},
        {"0.0027777777777777777777777777777777777778", 0, R::up, "1"},
        {"1", 0, R::up, "1"},
        {"2.1", 0, R::up, "3"},
        {"-2.9", 0, R::up, "-2"},
        {"-0.5", 0, R::up, "0"},
        {"1.001", 2, R::up, "1.01"},
        {"2.9", 0, R::down, "2"},
        {"-2.1", 0, R::down, "-3"},
        {"0", 3, R::up, "0"},
        {"87.5", 4, R::plain, "87.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOf(dec(c.value).rounded(c.scale, c.mode)), c.expected)
            << c.value << " scale " << c.scale << " mode " << int(c.mode);
}

TEST(Decimal, ComparesNumericallyAcrossScalesAndSigns) {
    // Equality and ordering go by value, so 150 and 150.00 are equal and <=> gives strong equality
    // across scales. A plain int on one side compares the same way.
    EXPECT_EQ(dec("150"), dec("150.00"));
    EXPECT_EQ(dec("-0"), Decimal());
    EXPECT_NE(dec("150"), dec("150.01"));
    EXPECT_LT(dec("-1"), dec("-0.5"));
    EXPECT_LT(dec("-0.5"), Decimal());
    EXPECT_LT(Decimal(), dec("0.0000000001"));
    EXPECT_LT(dec("99.999"), dec("100"));
    EXPECT_GT(dec("1000"), dec("999.9999999999999999999999999999999999999999"));
    EXPECT_EQ(dec("2.50") <=> dec("2.5"), std::strong_ordering::equal);
    EXPECT_TRUE(dec("3") > 2);
}

TEST(Decimal, EqualValuesHashEquallyWhateverTheirScale) {
    // Equal values hash alike whatever their scale or the sign of a zero, with or without a seed.
    // So the set keeps one of the three spellings of 87.5 and holds two values.
    EXPECT_EQ(qHash(dec("150")), qHash(dec("150.00")));
    EXPECT_EQ(qHash(dec("150"), 7), qHash(Decimal(150), 7));
    EXPECT_EQ(std::hash<Decimal>{}(dec("-0.0")), std::hash<Decimal>{}(Decimal()));
    const QSet<Decimal> rates{dec("87.5"), dec("87.50"), dec("87.500"), dec("150")};
    EXPECT_EQ(rates.size(), 2);
}

TEST(Decimal, AnswersSignMagnitudeAndNegation) {
    // Zero is never negative, even when written with a minus, and negating zero gives zero.
    EXPECT_TRUE(dec("0.00").isZero());
    EXPECT_FALSE(dec("-0").isNegative());
    EXPECT_TRUE(dec("-0.01").isNegative());
    EXPECT_EQ(dec("-0.01").abs(), dec("0.01"));
    EXPECT_EQ(dec("0.01").abs(), dec("0.01"));
    EXPECT_EQ(-dec("12.5"), dec("-12.5"));
    EXPECT_EQ(-Decimal(), Decimal());
}

TEST(Decimal, ConvertsToTheNearestDoubleForDisplay) {
    EXPECT_DOUBLE_EQ(dec("87.5").toDouble(), 87.5);
    EXPECT_DOUBLE_EQ(dec("-0.001").toDouble(), -0.001);
    EXPECT_DOUBLE_EQ(Decimal().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(dec("1000000000000000000000000000000000000000000").toDouble(), 1e42);
}
