#pragma once

#include <QHash>
#include <QString>
#include <boost/multiprecision/cpp_int.hpp>
#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace marrowby {

// Our own qHash overloads would hide Qt's for built-in types inside this namespace.
using ::qHash;

// Thrown by `Decimal::operator/` when the divisor is zero. Code that cannot rule a zero divisor
// out uses `Decimal::dividedBy`, which answers with no value instead.
class DecimalDivisionByZero : public std::domain_error {
public:
    DecimalDivisionByZero() : std::domain_error("decimal division by zero") {}
};

// A decimal number for money, rates and billed quantities: an integer mantissa of any length
// times a power of ten. Money must never pass through binary floating point, and two values
// that are numerically equal must be the same value (150 and 150.00 are one rate), so every
// value is kept normalised: no trailing zero digits in the mantissa, and zero as 0 × 10^0.
//
// Addition and subtraction are exact. Multiplication and division round their results to 38
// significant digits, halves away from zero, so chains of billing arithmetic give the same
// digits wherever they run.
class Decimal {
public:
    using Mantissa = boost::multiprecision::cpp_int;

    // The precision of multiplication and division.
    static constexpr int kSignificantDigits = 38;

    // How `rounded` treats the digits it drops.
    enum class Rounding {
        plain, // to the nearest value, halves away from zero (2.5 → 3, -2.5 → -3)
        up,    // toward positive infinity (2.1 → 3, -2.9 → -2)
        down,  // toward negative infinity (2.9 → 2, -2.1 → -3)
    };

    Decimal() = default;
    template <std::integral T>
    requires(!std::same_as<T, bool>) Decimal(T value) : m_mantissa(value) { normalise(); }

    // The value mantissa × 10^exponent.
    static Decimal fromParts(Mantissa mantissa, std::int64_t exponent);

    // Reads exactly "-?digits(.digits)?" in ASCII digits: no "+", no leading or trailing ".",
    // no white space, grouping or exponent. Any number of digits is kept exactly. "-0" is zero.
    static std::optional<Decimal> fromPlainText(QStringView text);

    // The normalised parts: value = mantissa() × 10^exponent().
    const Mantissa& mantissa() const { return m_mantissa; }
    std::int64_t exponent() const { return m_exponent; }

    bool isZero() const { return m_mantissa.is_zero(); }
    bool isNegative() const { return m_mantissa.sign() < 0; }
    Decimal abs() const { return isNegative() ? -*this : *this; }
    Decimal operator-() const;

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return a + -b; }
    // The product rounded to 38 significant digits, halves away from zero.
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // The quotient rounded to 38 significant digits, halves away from zero; no value for a
    // zero divisor.
    std::optional<Decimal> dividedBy(const Decimal& divisor) const;
    // As `dividedBy`, throwing `DecimalDivisionByZero` for a zero divisor.
    friend Decimal operator/(const Decimal& a, const Decimal& b);

    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }

    // The value rounded to `scale` fractional digits (a negative scale rounds to tens,
    // hundreds, ...). A value with no more fractional digits than `scale` is unchanged.
    Decimal rounded(int scale, Rounding mode) const;

    // Locale-independent text without exponent or grouping, "." before fractional digits and
    // no trailing fractional zeros: "87.5", "150", "-0.001", "0". `fromPlainText` reads it back
    // to the same value.
    QString plainText() const;

    // The nearest double, for display and layout only; never for arithmetic on money.
    double toDouble() const;

    friend bool operator==(const Decimal&, const Decimal&) = default;
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    void normalise();

    Mantissa m_mantissa;
    std::int64_t m_exponent = 0;
};

// Numerically equal decimals hash equally (they are the same normalised value).
size_t qHash(const Decimal& value, size_t seed = 0);

} // namespace marrowby

template <> struct std::hash<marrowby::Decimal> {
    size_t operator()(const marrowby::Decimal& value) const noexcept {
        return marrowby::qHash(value);
    }
};
