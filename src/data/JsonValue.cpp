/*
 * Encodes a JsonValue tree as indented UTF-8 JSON text. encode walks the stored variant
 * recursively: it writes scalars directly, writes arrays and callback-fed element sources one
 * element per line, and writes objects with their members sorted by the code-point order of their
 * keys, so the output never depends on the order members were added. Each nesting level indents
 * two more spaces, each key is followed by " : ", and encoded() ends the document with one
 * newline.
 */
#include "data/JsonValue.h"

#include "domain/TextFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace marrowby {

// The message reaches std::runtime_error as the std::string that toStdString gives, so what()
// returns it as UTF-8.
JsonEncodingError::JsonEncodingError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

JsonValue JsonValue::number(double value) {
    // NaN and the infinities have no JSON spelling, so they are refused here rather than written
    // out as invalid text.
    if (!std::isfinite(value))
        throw JsonEncodingError(
            QStringLiteral("The number %1 cannot be written as JSON.").arg(QString::number(value)));
    return JsonValue(Storage(Number{value}));
}

JsonValue JsonValue::identifier(const QUuid& id) {
    // Identifiers are written as the text that uuidText gives, the same text the export's
    // identifier orderings compare.
    return text(uuidText(id));
}

namespace {

// Starts a new line indented two spaces per level, so depth 2 gives four spaces.
void newline(QByteArray& out, int depth) {
    out.append('\n');
    out.append(QByteArray(depth * 2, ' '));
}

// Escapes the UTF-8 form byte by byte. Bytes from 0x80 up pass through unchanged, which keeps
// multi-byte characters intact; only the quote, the backslash and controls below 0x20 are escaped.
void appendText(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            if (byte < 0x20) {
                out.append("\\u00");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0xF]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void appendNumber(QByteArray& out, double value) {
    // Shortest round-trip digits; whole values keep no fraction ("1741593600").
    char buffer[64];
    // 64 bytes is more room than the longest shortest-form double needs; result.ptr marks where
    // the digits end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

} // namespace

// The root value is written at depth 0, and one newline follows it.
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
                out.append(value.plainText().toLatin1());
            } else if constexpr (std::is_same_v<T, QString>) {
                appendText(out, value);
            } else if constexpr (std::is_same_v<T, Array> || std::is_same_v<T, Elements>) {
                // One branch serves both kinds of list: an Array is walked directly, while an
                // Elements value hands each element to `add` through a callback, so its elements
                // never have to be gathered into a list first.
                bool first = true;
                out.append('[');
                const Emit add = [&](const JsonValue& element) {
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
                // An empty list stays "[]" on one line; otherwise the closing bracket goes on its
                // own line at the parent's indent.
                if (!first)
                    newline(out, depth);
                out.append(']');
            } else {
                // The members are sorted through pointers, so the stored object itself is left in
                // place; ordering keys by code point gives every object the same key order
                // whatever order they were set in.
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
                if (!members.empty())
                    newline(out, depth);
                out.append('}');
            }
        },
        m_storage);
}

} // namespace marrowby
