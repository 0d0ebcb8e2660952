#include "domain/Decimal.h"

#include <QByteArray>
#include <array>
#include <cstdlib>
#include <limits>
#include <string>

namespace marrowby {

namespace {

using Mantissa = Decimal::Mantissa;

// Powers of ten below 10^kTabledPowers are made once: billing arithmetic scales by them at every
// step (38-digit quotients, products of two such values), and raising ten each time costs more
// than the step itself.
constexpr std::int64_t kTabledPowers = 96;

const std::array<Mantissa, kTabledPowers>& tabledPowers() {
    static const std::array<Mantissa, kTabledPowers> powers = [] {
        std::array<Mantissa, kTabledPowers> made;
        made[0] = 1;
        for (std::size_t i = 1; i < made.size(); ++i)
            made[i] = made[i - 1] * 10;
        return made;
    }();
    return powers;
}

Mantissa powerOfTen(std::int64_t exponent) {
    if (exponent < kTabledPowers)
        return tabledPowers()[std::size_t(exponent)];
    return boost::multiprecision::pow(Mantissa(10), static_cast<unsigned>(exponent));
}

// mantissa × 10^exponent, for a non-negative exponent.
Mantissa scaledUp(const Mantissa& mantissa, std::int64_t exponent) {
    if (exponent == 0)
        return mantissa;
    if (exponent < kTabledPowers)
        return mantissa * tabledPowers()[std::size_t(exponent)];
    return mantissa * powerOfTen(exponent);
}

// The mantissa as a machine word, when it fits one.
std::optional<std::int64_t> wordOf(const Mantissa& mantissa) {
    constexpr auto kWord = std::numeric_limits<std::int64_t>::max();
    if (mantissa > kWord || mantissa < -kWord)
        return std::nullopt;
    return mantissa.convert_to<std::int64_t>();
}

// a × 10^aScale + b × 10^bScale (scales not negative) in a machine word, when the parts and the
// sum all fit one.
std::optional<std::int64_t> wordSum(const Mantissa& a, std::int64_t aScale, const Mantissa& b,
                                    std::int64_t bScale) {
    constexpr std::array<std::int64_t, 19> kPowers = [] {
        std::array<std::int64_t, 19> powers{};
        powers[0] = 1;
        for (std::size_t i = 1; i < powers.size(); ++i)
            powers[i] = powers[i - 1] * 10;
        return powers;
    }();
    if (aScale >= std::int64_t(kPowers.size()) || bScale >= std::int64_t(kPowers.size()))
        return std::nullopt;
    const std::optional<std::int64_t> x = wordOf(a);
    const std::optional<std::int64_t> y = wordOf(b);
    std::int64_t scaledX = 0;
    std::int64_t scaledY = 0;
    std::int64_t sum = 0;
    if (!x || !y || __builtin_mul_overflow(*x, kPowers[std::size_t(aScale)], &scaledX) ||
        __builtin_mul_overflow(*y, kPowers[std::size_t(bScale)], &scaledY) ||
        __builtin_add_overflow(scaledX, scaledY, &sum))
        return std::nullopt;
    return sum;
}

std::int64_t digitCount(const Mantissa& magnitude) {
    if (magnitude.is_zero())
        return 1;
    // 2^bits <= magnitude < 2^(bits + 1), so the count is floor(bits × log10 2) + 1 or one
    // more (30103 / 100000 gives that floor for every count the table reaches); the table tells
    // which, without writing the digits out.
    const auto bits = std::int64_t(boost::multiprecision::msb(magnitude));
    const std::int64_t atLeast = bits * 30103 / 100000 + 1;
    if (atLeast + 1 < kTabledPowers)
        return magnitude >= tabledPowers()[std::size_t(atLeast)] ? atLeast + 1 : atLeast;
    return static_cast<std::int64_t>(magnitude.str().size());
}

// Drops `digits` (> 0) low digits of the non-negative `magnitude`, deciding from the dropped
// part and the sign of the whole value whether the kept part moves one step away from zero.
Mantissa dropDigits(const Mantissa& magnitude, std::int64_t digits, bool negative,
                    Decimal::Rounding mode) {
    const Mantissa unit = powerOfTen(digits);
    Mantissa kept;
    Mantissa dropped;
    boost::multiprecision::divide_qr(magnitude, unit, kept, dropped);
    bool awayFromZero = false;
    switch (mode) {
    case Decimal::Rounding::plain:
        awayFromZero = dropped * 2 >= unit;
        break;
    case Decimal::Rounding::up:
        awayFromZero = !dropped.is_zero() && !negative;
        break;
    case Decimal::Rounding::down:
        awayFromZero = !dropped.is_zero() && negative;
        break;
    }
    if (awayFromZero)
        ++kept;
    return kept;
}

// mantissa × 10^exponent rounded to the multiplication and division precision.
Decimal roundedToSignificantDigits(const Mantissa& mantissa, std::int64_t exponent) {
    const bool negative = mantissa.sign() < 0;
    const Mantissa magnitude = boost::multiprecision::abs(mantissa);
    const std::int64_t excess = digitCount(magnitude) - Decimal::kSignificantDigits;
    if (excess <= 0)
        return Decimal::fromParts(mantissa, exponent);
    Mantissa kept = dropDigits(magnitude, excess, negative, Decimal::Rounding::plain);
    return Decimal::fromParts(negative ? Mantissa(-kept) : kept, exponent + excess);
}

} // namespace

void Decimal::normalise() {
    if (m_mantissa.is_zero()) {
        m_exponent = 0;
        return;
    }
    if (m_mantissa % 10 != 0)
        return;
    // Most values (seconds, amounts of money) fit a machine word: their zeros are counted there.
    if (const std::optional<std::int64_t> word = wordOf(m_mantissa)) {
        std::int64_t value = *word;
        std::int64_t zeros = 0;
        while (value % 10 == 0) {
            value /= 10;
            ++zeros;
        }
        m_mantissa = value;
        m_exponent += zeros;
        return;
    }
    // Count the zeros in one pass: dividing by ten per zero is quadratic in long mantissas.
    const std::string digits = m_mantissa.str();
    const auto zeros = std::int64_t(digits.size() - 1 - digits.find_last_not_of('0'));
    m_mantissa /= powerOfTen(zeros);
    m_exponent += zeros;
}

Decimal Decimal::fromParts(Mantissa mantissa, std::int64_t exponent) {
    Decimal value;
    value.m_mantissa = std::move(mantissa);
    value.m_exponent = exponent;
    value.normalise();
    return value;
}

std::optional<Decimal> Decimal::fromPlainText(QStringView text) {
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (negative)
        ++i;
    std::string digits;
    digits.reserve(size_t(text.size()));
    auto readDigits = [&] {
        const qsizetype start = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            digits.push_back(char(text[i++].unicode()));
        return i - start;
    };
    if (readDigits() == 0)
        return std::nullopt;
    std::int64_t fractionDigits = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        fractionDigits = readDigits();
        if (fractionDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    // The integer reader takes a leading "0" for octal, so leading zeros must go first.
    const size_t firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant == std::string::npos)
        return Decimal();
    digits.erase(0, firstSignificant);
    Mantissa mantissa(digits);
    if (negative)
        mantissa = -mantissa;
    return fromParts(std::move(mantissa), -fractionDigits);
}

Decimal Decimal::operator-() const {
    Decimal negated = *this;
    negated.m_mantissa = -negated.m_mantissa;
    return negated;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    const std::int64_t exponent = std::min(a.m_exponent, b.m_exponent);
    // Sums of seconds and of money (a day's lines, a period's days) fit a machine word.
    if (const std::optional<std::int64_t> sum =
            wordSum(a.m_mantissa, a.m_exponent - exponent, b.m_mantissa, b.m_exponent - exponent))
        return Decimal::fromParts(*sum, exponent);
    return Decimal::fromParts(scaledUp(a.m_mantissa, a.m_exponent - exponent) +
                                  scaledUp(b.m_mantissa, b.m_exponent - exponent),
                              exponent);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    return roundedToSignificantDigits(a.m_mantissa * b.m_mantissa, a.m_exponent + b.m_exponent);
}

std::optional<Decimal> Decimal::dividedBy(const Decimal& divisor) const {
    if (divisor.isZero())
        return std::nullopt;
    if (isZero())
        return Decimal();
    const Mantissa dividend = boost::multiprecision::abs(m_mantissa);
    const Mantissa by = boost::multiprecision::abs(divisor.m_mantissa);
    // Scale the dividend so the integer quotient carries at least two digits beyond the
    // precision: the dropped digits then decide the rounding on their own, because the
    // remainder of the integer division only adds less than one unit of the last of them.
    const std::int64_t shift =
        std::max<std::int64_t>(0, kSignificantDigits + 2 + digitCount(by) - digitCount(dividend));
    const Mantissa quotient = scaledUp(dividend, shift) / by;
    const bool negative = isNegative() != divisor.isNegative();
    return roundedToSignificantDigits(negative ? Mantissa(-quotient) : quotient,
                                      m_exponent - divisor.m_exponent - shift);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    if (auto quotient = a.dividedBy(b))
        return *std::move(quotient);
    throw DecimalDivisionByZero();
}

Decimal Decimal::rounded(int scale, Rounding mode) const {
    const std::int64_t excess = -std::int64_t(scale) - m_exponent;
    if (excess <= 0)
        return *this;
    const bool negative = isNegative();
    Mantissa kept = dropDigits(boost::multiprecision::abs(m_mantissa), excess, negative, mode);
    return fromParts(negative ? Mantissa(-kept) : kept, -std::int64_t(scale));
}

QString Decimal::plainText() const {
    std::string digits = Mantissa(boost::multiprecision::abs(m_mantissa)).str();
    if (m_exponent >= 0) {
        if (!isZero())
            digits.append(size_t(m_exponent), '0');
    } else {
        const auto fraction = size_t(-m_exponent);
        if (digits.size() <= fraction)
            digits.insert(0, fraction - digits.size() + 1, '0');
        digits.insert(digits.size() - fraction, 1, '.');
    }
    if (isNegative())
        digits.insert(0, 1, '-');
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

double Decimal::toDouble() const {
    // Only digits and an exponent marker, so the C library reads it the same in every locale.
    const std::string text = m_mantissa.str() + 'e' + std::to_string(m_exponent);
    return std::strtod(text.c_str(), nullptr);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    const int signA = a.m_mantissa.sign();
    const int signB = b.m_mantissa.sign();
    if (signA != signB || signA == 0)
        return signA <=> signB;
    const std::int64_t exponent = std::min(a.m_exponent, b.m_exponent);
    const Mantissa left = scaledUp(a.m_mantissa, a.m_exponent - exponent);
    const Mantissa right = scaledUp(b.m_mantissa, b.m_exponent - exponent);
    return left.compare(right) <=> 0;
}

size_t qHash(const Decimal& value, size_t seed) {
    return qHashMulti(seed, QByteArray::fromStdString(value.mantissa().str()),
                      qint64(value.exponent()));
}

} // namespace marrowby
