#include "domain/TextFormats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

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

std::optional<QUuid> uuidFromText(const QString& text) {
    return uuidFromAnyText(text);
}

namespace {

// Eight ASCII bytes from `bytes`, the first in the lowest byte of the word.
std::uint64_t eightBytes(const char* bytes) {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word |= std::uint64_t(uchar(bytes[i])) << (8 * i);
    return word;
}

// The eight hexadecimal digits (either case) in `word`'s bytes, the first digit the most
// significant; nothing when a byte is not a digit. All eight are checked and read at once:
// a year's reads meet hundreds of thousands of identifiers.
std::optional<std::uint32_t> hexWord(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    if (word & kHigh)
        return std::nullopt;
    // With every byte below 0x80, adding 0x80 - k sets a byte's high bit exactly when the byte
    // is at least k, and never carries into the next byte.
    const auto atLeast = [](std::uint64_t bytes, std::uint64_t k) {
        return (bytes + (0x80 - k) * kOnes) & kHigh;
    };
    const std::uint64_t folded = word | 0x20 * kOnes; // 'A'..'F' read as 'a'..'f'
    const std::uint64_t digits = atLeast(word, '0') & ~atLeast(word, '9' + 1);
    const std::uint64_t letters = atLeast(folded, 'a') & ~atLeast(folded, 'f' + 1);
    if ((digits | letters) != kHigh)
        return std::nullopt;
    // Each byte's value: its low four bits, plus 9 for a letter ('a' and 'A' end in 1).
    std::uint64_t values = (word & 0x0F * kOnes) + (letters >> 7) * 9;
    // Pairs of digits into bytes, then the four bytes together, the first the most significant.
    values = ((values & 0x000F000F000F000FULL) << 4) | ((values & 0x0F000F000F000F00ULL) >> 8);
    values = (values | values >> 8) & 0x0000FFFF0000FFFFULL;
    values = (values | values >> 16) & 0xFFFFFFFFULL;
    const auto value = std::uint32_t(values);
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) |
           (value >> 24);
}

// The form every stored identifier has (36 characters, hyphens after the 8th, 12th, 16th and
// 20th digit), read directly: a year's reads meet hundreds of thousands of them, and QUuid's
// general reader costs several times as much. Nothing for any other text.
std::optional<QUuid> uuidFromCanonicalText(std::string_view bytes) {
    if (bytes.size() != 36 || bytes[8] != '-' || bytes[13] != '-' || bytes[18] != '-' ||
        bytes[23] != '-')
        return std::nullopt;
    const char* text = bytes.data();
    // The 32 digits as four words of eight, the hyphens left out.
    const auto first = hexWord(eightBytes(text));
    constexpr std::uint64_t kLow = 0xFFFFFFFFULL;
    const auto second = hexWord((eightBytes(text + 9) & kLow) | (eightBytes(text + 10) & ~kLow));
    const auto third = hexWord((eightBytes(text + 19) & kLow) | (eightBytes(text + 20) & ~kLow));
    const auto fourth = hexWord(eightBytes(text + 28));
    if (!first || !second || !third || !fourth)
        return std::nullopt;
    return QUuid(*first, ushort(*second >> 16), ushort(*second), uchar(*third >> 24),
                 uchar(*third >> 16), uchar(*third >> 8), uchar(*third), uchar(*fourth >> 24),
                 uchar(*fourth >> 16), uchar(*fourth >> 8), uchar(*fourth));
}

} // namespace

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
