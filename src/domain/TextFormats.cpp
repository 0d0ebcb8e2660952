#include "domain/TextFormats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace marrowby {

QString doubleText(double value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// QUuid reads anything it cannot parse as the null identifier; only the null text itself is.
std::optional<QUuid> uuidFromAnyText(QAnyStringView text) {
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QAnyStringView(u"00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

} // namespace

namespace {

// The value of each hexadecimal digit, either case; -1 for any other byte.
constexpr std::array<signed char, 256> kHexValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int digit = 0; digit < 10; ++digit)
        values[std::size_t('0' + digit)] = static_cast<signed char>(digit);
    for (int letter = 0; letter < 6; ++letter) {
        values[std::size_t('A' + letter)] = static_cast<signed char>(10 + letter);
        values[std::size_t('a' + letter)] = static_cast<signed char>(10 + letter);
    }
    return values;
}();

int hexValue(char c) {
    return kHexValues[uchar(c)];
}

int hexValue(char16_t unit) {
    return unit < kHexValues.size() ? kHexValues[unit] : -1;
}

// The form every stored identifier has (36 characters, hyphens after the 8th, 12th, 16th and
// 20th digit), read directly from UTF-8 bytes or UTF-16 units: a year's reads meet hundreds of
// thousands of them, and QUuid's general reader costs several times as much. Nothing for any
// other text.
template <typename Text> std::optional<QUuid> uuidFromCanonicalText(const Text& bytes) {
    if (bytes.size() != 36 || bytes[8] != '-' || bytes[13] != '-' || bytes[18] != '-' ||
        bytes[23] != '-')
        return std::nullopt;
    // Where each byte's two digits begin.
    static constexpr std::array<std::size_t, 16> kDigits = {0,  2,  4,  6,  9,  11, 14, 16,
                                                            19, 21, 24, 26, 28, 30, 32, 34};
    uchar id[16];
    int invalid = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = hexValue(bytes[kDigits[i]]);
        const int low = hexValue(bytes[kDigits[i] + 1]);
        invalid |= high | low;
        id[i] = uchar(high << 4 | low);
    }
    if (invalid < 0)
        return std::nullopt;
    return QUuid::fromRfc4122(QByteArrayView(id, 16));
}

} // namespace

std::optional<QUuid> uuidFromText(const QString& text) {
    if (const std::optional<QUuid> id = uuidFromCanonicalText(std::u16string_view(
            reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()))))
        return id;
    return uuidFromAnyText(text);
}

std::optional<QUuid> uuidFromUtf8(std::string_view bytes) {
    if (const std::optional<QUuid> id = uuidFromCanonicalText(bytes))
        return id;
    // ASCII bytes are their own Latin-1 text; anything else is decoded first, so both kinds
    // of text are read exactly as uuidFromText reads them.
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; }))
        return uuidFromText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    return uuidFromAnyText(QLatin1StringView(bytes.data(), qsizetype(bytes.size())));
}

namespace {

// A UTF-16 unit's place in code point order: surrogates (the halves of U+10000 and above)
// move above U+E000..U+FFFF.
char16_t codePointRank(char16_t unit) {
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

} // namespace

bool codePointLess(const QString& a, const QString& b) {
    const qsizetype length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y);
    }
    return a.size() < b.size();
}

} // namespace marrowby
