/*
 * Encodes a JsonValue tree as indented JSON text. The json:: helpers also write single texts,
 * numbers and identifiers straight into a byte buffer for callers that stream records. encode
 * visits the storage variant and recurses into arrays and objects one depth deeper, at two spaces
 * per depth. Object members are sorted by code point, so equal values always give the same bytes.
 * Non-finite numbers throw JsonEncodingError both when built and when appended.
 */
#include "data/engine/JsonValue.h"

#include "domain/TextFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace marrowby {

JsonEncodingError::JsonEncodingError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

// JSON has no form for NaN or infinity, so they are rejected when the value is made.
JsonValue JsonValue::number(double value) {
    if (!std::isfinite(value))
        throw JsonEncodingError(
            QStringLiteral("The number %1 cannot be written as JSON.").arg(QString::number(value)));
    return JsonValue(Storage(Number{value}));
}

JsonValue JsonValue::identifier(const QUuid& id) {
    return text(uuidText(id));
}

namespace json {

// Depth 2 gives a newline followed by four spaces.
void appendNewline(QByteArray& out, int depth) {
    out.append('\n');
    out.append(qsizetype(depth) * 2, ' ');
}

namespace {

// Appends one byte of a string's UTF-8, escaped as JSON needs it.
inline void appendEscaped(QByteArray& out, unsigned char byte) {
    static const char hex[] = "0123456789abcdef";
    switch (byte) {
    case '"':
        out.append("\\\"", 2);
        break;
    case '\\':
        out.append("\\\\", 2);
        break;
    case '\n':
        out.append("\\n", 2);
        break;
    case '\r':
        out.append("\\r", 2);
        break;
    case '\t':
        out.append("\\t", 2);
        break;
    case '\b':
        out.append("\\b", 2);
        break;
    case '\f':
        out.append("\\f", 2);
        break;
    default:
        if (byte < 0x20) {
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
            out.append(escaped, 6);
        } else {
            out.append(char(byte));
        }
    }
}

} // namespace

void appendText(QByteArray& out, std::string_view utf8) {
    out.append('"');
    for (const char c : utf8)
        appendEscaped(out, static_cast<unsigned char>(c));
    out.append('"');
}

void appendText(QByteArray& out, const QString& text) {
    // Most texts are ASCII: those need no UTF-8 conversion of their own.
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // The first UTF-16 unit at or above 0x80 sends the whole text through UTF-8 conversion;
    // otherwise each unit is one ASCII byte.
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            appendText(out, std::string_view(utf8.constData(), size_t(utf8.size())));
            return;
        }
    }
    out.append('"');
    // Every unit is below 0x80 here, so the narrowing cast loses nothing.
    for (qsizetype i = 0; i < size; ++i)
        appendEscaped(out, static_cast<unsigned char>(units[i]));
    out.append('"');
}

void appendNumber(QByteArray& out, double value) {
    if (!std::isfinite(value))
        throw JsonEncodingError(
            QStringLiteral("The number %1 cannot be written as JSON.").arg(QString::number(value)));
    // Shortest round-trip digits; whole values keep no fraction ("1741593600").
    char buffer[64];
    // The double overload of to_chars without a format gives the shortest text that reads back to
    // the same value.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// Writes the quoted, uppercase 8-4-4-4-12 form: 36 characters plus two quotes fill the 38-byte
// buffer. data4[0..1] make the fourth group and data4[2..7] the fifth.
void appendIdentifier(QByteArray& out, const QUuid& id) {
    static const char hex[] = "0123456789ABCDEF";
    char text[38];
    char* at = text;
    *at++ = '"';
    // Writes the low `digits` nibbles of value, most significant first; data2 0x1A2B with 4 digits
    // gives "1A2B".
    const auto put = [&at](quint64 value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            *at++ = hex[(value >> shift) & 0xF];
    };
    put(id.data1, 8);
    *at++ = '-';
    put(id.data2, 4);
    *at++ = '-';
    put(id.data3, 4);
    *at++ = '-';
    put(id.data4[0], 2);
    put(id.data4[1], 2);
    *at++ = '-';
    for (int i = 2; i < 8; ++i)
        put(id.data4[i], 2);
    *at++ = '"';
    out.append(text, at - text);
}

} // namespace json

namespace {

void newline(QByteArray& out, int depth) {
    json::appendNewline(out, depth);
}

void appendText(QByteArray& out, const QString& text) {
    json::appendText(out, text);
}

void appendNumber(QByteArray& out, double value) {
    json::appendNumber(out, value);
}

} // namespace

// The top-level value is followed by one newline.
QByteArray JsonValue::encoded() const {
    QByteArray out;
    encode(out);
    out.append('\n');
    return out;
}

void JsonValue::encode(QByteArray& out, int depth) const {
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) {
                out.append(value ? "true" : "false");
            } else if constexpr (std::is_same_v<T, qint64>) {
                out.append(QByteArray::number(value));
            } else if constexpr (std::is_same_v<T, Number>) {
                appendNumber(out, value.value);
            } else if constexpr (std::is_same_v<T, Decimal>) {
                // A Decimal is written as its plain text, with no quotes.
                out.append(value.plainText().toLatin1());
            } else if constexpr (std::is_same_v<T, QString>) {
                appendText(out, value);
            } else if constexpr (std::is_same_v<T, Array> || std::is_same_v<T, Elements>) {
                bool first = true;
                out.append('[');
                const Emit add = [&](const JsonValue& element) {
                    // A comma goes before every element but the first.
                    if (!first)
                        out.append(',');
                    first = false;
                    newline(out, depth + 1);
                    element.encode(out, depth + 1);
                };
                if constexpr (std::is_same_v<T, Array>)
                    std::for_each(value.begin(), value.end(), add);
                else
                    value(add);
                // An empty array stays "[]"; otherwise the bracket closes on its own line at the
                // parent depth, e.g. [1] at depth 0 gives "[\n  1\n]".
                if (!first)
                    newline(out, depth);
                out.append(']');
            } else {
                // Pointers to the members are sorted, so the stored members are neither copied nor
                // reordered.
                std::vector<const Member*> members;
                members.reserve(value.size());
                for (const auto& member : value)
                    members.push_back(&member);
                std::sort(members.begin(), members.end(), [](const Member* a, const Member* b) {
                    return codePointLess(a->first, b->first);
                });
                out.append('{');
                for (size_t i = 0; i < members.size(); ++i) {
                    if (i > 0)
                        out.append(',');
                    newline(out, depth + 1);
                    appendText(out, members[i]->first);
                    out.append(" : ");
                    members[i]->second.encode(out, depth + 1);
                }
                // An empty object stays "{}" with no line break inside.
                if (!members.empty())
                    newline(out, depth);
                out.append('}');
            }
        },
        m_storage);
}

} // namespace marrowby
