/*
 * Implements the helpers that write values into statement parameters and read them back from
 * result columns. Each optional overload binds NULL for an empty value and otherwise defers to its
 * plain overload, so text, UUIDs and flags each have one conversion. The readers turn NULL columns
 * into empty optionals.
 */
#include "store/SqlValues.h"

#include "domain/TextFormats.h"

namespace marrowby {

void bindText(SQLite::Statement& statement, int index, const QString& text) {
    statement.bind(index, text.toStdString());
}

void bindText(SQLite::Statement& statement, int index, const std::optional<QString>& text) {
    if (text)
        bindText(statement, index, *text);
    else
        statement.bind(index);
}

void bindUuid(SQLite::Statement& statement, int index, const QUuid& id) {
    bindText(statement, index, uuidText(id));
}

void bindUuid(SQLite::Statement& statement, int index, const std::optional<QUuid>& id) {
    if (id)
        bindUuid(statement, index, *id);
    else
        statement.bind(index);
}

void bindInstant(SQLite::Statement& statement, int index, Instant instant) {
    statement.bind(index, instant.secondsSinceReferenceDate);
}

void bindBool(SQLite::Statement& statement, int index, bool value) {
    // Flags are stored as the integers 0 and 1, and optionalBoolValue reads any nonzero value as
    // true.
    statement.bind(index, value ? 1 : 0);
}

void bindBool(SQLite::Statement& statement, int index, std::optional<bool> value) {
    if (value)
        bindBool(statement, index, *value);
    else
        statement.bind(index);
}

void bindInt64(SQLite::Statement& statement, int index, qint64 value) {
    statement.bind(index, static_cast<int64_t>(value));
}

QString textValue(const SQLite::Column& column) {
    // getBytes gives the length in bytes, so text with an embedded NUL character is read whole
    // rather than cut at the first NUL.
    return QString::fromUtf8(column.getText(""), column.getBytes());
}

std::optional<QString> optionalTextValue(const SQLite::Column& column) {
    if (column.isNull())
        return std::nullopt;
    return textValue(column);
}

std::optional<bool> optionalBoolValue(const SQLite::Column& column) {
    if (column.isNull())
        return std::nullopt;
    return column.getInt64() != 0;
}

void bindInterval(SQLite::Statement& statement, const DateInterval& interval) {
    // These names must match the placeholders that overlapCondition writes.
    statement.bind(":intervalStart", interval.start.secondsSinceReferenceDate);
    statement.bind(":intervalEnd", interval.end.secondsSinceReferenceDate);
}

QString overlapCondition() {
    return QStringLiteral("\"start\" < :intervalEnd AND \"end\" > :intervalStart");
}

} // namespace marrowby
