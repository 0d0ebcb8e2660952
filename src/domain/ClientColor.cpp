/*
 * Turns user or stored text into a ClientColor. `parse` trims surrounding white space, drops one
 * leading "#", requires exactly six characters and passes each through `asciiHexDigit`, which maps
 * full-width digits and letters to ASCII and lower case to upper case. The first character that is
 * not a hexadecimal digit rejects the whole text.
 */
#include "domain/ClientColor.h"

#include "domain/CaptureText.h"

namespace marrowby {

namespace {

// The ASCII upper-case form of one hexadecimal digit, ASCII or full-width; nothing otherwise.
std::optional<QChar> asciiHexDigit(QChar c) {
    char16_t u = c.unicode();
    // Full-width forms sit at a fixed offset from ASCII, so U+FF11 becomes '1' before the ASCII
    // checks below.
    if (u >= u'\uFF10' && u <= u'\uFF19')
        u = char16_t(u - 0xFF10 + '0');
    else if (u >= u'\uFF21' && u <= u'\uFF26')
        u = char16_t(u - 0xFF21 + 'A');
    else if (u >= u'\uFF41' && u <= u'\uFF46')
        u = char16_t(u - 0xFF41 + 'a');
    if (u >= '0' && u <= '9')
        return QChar(u);
    if (u >= 'A' && u <= 'F')
        return QChar(u);
    if (u >= 'a' && u <= 'f')
        return QChar(char16_t(u - 'a' + 'A'));
    return std::nullopt;
}

} // namespace

std::optional<ClientColor> ClientColor::parse(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    QString digits = trimmedWhitespaceAndNewlines(*text);
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // Only one "#" is dropped, so "##123456" still has seven characters here and is rejected.
    if (digits.size() != 6)
        return std::nullopt;
    QString hex = QStringLiteral("#");
    for (QChar c : std::as_const(digits)) {
        const auto digit = asciiHexDigit(c);
        if (!digit)
            return std::nullopt;
        hex.append(*digit);
    }
    return ClientColor(hex);
}

} // namespace marrowby
