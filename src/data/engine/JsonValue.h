#pragma once

#include "domain/Decimal.h"
#include "domain/Instant.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace marrowby {

// A value that JSON cannot carry (a number that is not finite).
class JsonEncodingError : public std::runtime_error {
public:
    explicit JsonEncodingError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A JSON value for our own encoder. Exported decimals must keep every digit, and keys must
// come out in one fixed order, neither of which QJsonDocument offers: it stores numbers as
// doubles and escapes nothing the way we need.
class JsonValue {
public:
    using Member = std::pair<QString, JsonValue>;
    using Object = std::vector<Member>;
    using Array = std::vector<JsonValue>;
    // Elements handed one at a time to `add` while the value is being written, so a long
    // list never has to exist as JSON values all at once.
    using Emit = std::function<void(const JsonValue&)>;
    using Elements = std::function<void(const Emit& add)>;

    static JsonValue text(QString text) { return JsonValue(Storage(std::move(text))); }
    static JsonValue boolean(bool value) { return JsonValue(Storage(value)); }
    static JsonValue integer(qint64 value) { return JsonValue(Storage(value)); }
    // The shortest digits that read back as `value`. Throws JsonEncodingError when it is not
    // finite.
    static JsonValue number(double value);
    // The decimal's own digits, never through a double.
    static JsonValue decimal(const Decimal& value) { return JsonValue(Storage(value)); }
    // Seconds since 1 January 1970, UTC, the fraction kept.
    static JsonValue date(Instant instant) { return number(instant.unixSeconds()); }
    // The identifier's upper-case text.
    static JsonValue identifier(const QUuid& id);
    static JsonValue array(Array elements) { return JsonValue(Storage(std::move(elements))); }
    static JsonValue array(Elements elements) { return JsonValue(Storage(std::move(elements))); }
    static JsonValue object(Object members) { return JsonValue(Storage(std::move(members))); }

    // Writes the value pretty-printed (two spaces per level), the keys of every object in the
    // order of their Unicode code points, "/" as it is. Throws JsonEncodingError.
    QByteArray encoded() const;
    void encode(QByteArray& out, int depth = 0) const;

private:
    struct Number {
        double value;
    };
    using Storage = std::variant<bool, qint64, Number, Decimal, QString, Array, Elements, Object>;
    explicit JsonValue(Storage storage) : m_storage(std::move(storage)) {}

    Storage m_storage;
};

// The pieces of the encoding, for writers that put out a long run of records of one shape
// without building JsonValues for them; they write exactly what JsonValue writes.
namespace json {
// A line break and the indentation of `depth` (two spaces per level).
void appendNewline(QByteArray& out, int depth);
// A quoted, escaped string.
void appendText(QByteArray& out, const QString& text);
void appendText(QByteArray& out, std::string_view utf8);
// The shortest digits that read back as `value`. Throws JsonEncodingError when not finite.
void appendNumber(QByteArray& out, double value);
// The identifier's quoted upper-case text.
void appendIdentifier(QByteArray& out, const QUuid& id);
} // namespace json

// Builds an object member by member; optional values that are absent leave their key out.
class JsonObjectBuilder {
public:
    JsonObjectBuilder& set(const char* key, JsonValue value) {
        m_members.emplace_back(QString::fromLatin1(key), std::move(value));
        return *this;
    }
    template <typename T, typename Convert>
    JsonObjectBuilder& setIfPresent(const char* key, const std::optional<T>& value,
                                    Convert convert) {
        if (value)
            set(key, convert(*value));
        return *this;
    }
    JsonValue build() { return JsonValue::object(std::move(m_members)); }

private:
    JsonValue::Object m_members;
};

} // namespace marrowby
