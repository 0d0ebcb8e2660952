#pragma once

#include <QString>
#include <QUuid>
#include <cstring>
#include <optional>
#include <string_view>

namespace marrowby {

// The shortest round-trip digits of `value` in fixed notation, with ".0" appended when the
// digits carry no "." ("86400.0", "1.5", "-86400.0"). Stored day keys and fingerprints use it.
QString doubleText(double value);

// Upper-case UUID text without braces. Ordering "by identifier" compares this text.
QString uuidText(const QUuid& id);

// Reads UUID text in any letter case, with or without braces; nothing for anything else.
std::optional<QUuid> uuidFromText(const QString& text);
// The same reading of UTF-8 bytes, without forming a QString when they are plain ASCII.
std::optional<QUuid> uuidFromUtf8(std::string_view bytes);

// Plain text order: the texts' Unicode code points compared one by one; case-sensitive and
// not locale-aware (QString's own order compares UTF-16 units, which puts characters beyond
// U+FFFF before U+E000..U+FFFF).
bool codePointLess(const QString& a, const QString& b);

// Compares two identifiers the way every "ties by identifier" rule does: by their text. The
// text writes the fields in order as fixed-width hexadecimal, whose digits sort like their
// values, so comparing the fields as numbers gives the text order without forming the text.
inline bool uuidTextLess(const QUuid& a, const QUuid& b) {
    if (a.data1 != b.data1)
        return a.data1 < b.data1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2;
    if (a.data3 != b.data3)
        return a.data3 < b.data3;
    return std::memcmp(a.data4, b.data4, sizeof(a.data4)) < 0;
}

} // namespace marrowby
