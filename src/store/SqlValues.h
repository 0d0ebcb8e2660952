#pragma once

#include "domain/DateInterval.h"
#include "domain/Instant.h"

#include <QString>
#include <QUuid>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <optional>

namespace marrowby {

// Binding domain values to statement parameters and reading them from result columns, in
// the stored forms: UUIDs as upper-case text, instants as seconds since 2001, flags as 0/1.
// Parameter indexes start at 1, as SQLite counts them.

void bindText(SQLite::Statement& statement, int index, const QString& text);
void bindText(SQLite::Statement& statement, int index, const std::optional<QString>& text);
void bindUuid(SQLite::Statement& statement, int index, const QUuid& id);
void bindUuid(SQLite::Statement& statement, int index, const std::optional<QUuid>& id);
void bindInstant(SQLite::Statement& statement, int index, Instant instant);
void bindBool(SQLite::Statement& statement, int index, bool value);
void bindBool(SQLite::Statement& statement, int index, std::optional<bool> value);
void bindInt64(SQLite::Statement& statement, int index, qint64 value);

// Binds an interval to the named parameters ":intervalStart" and ":intervalEnd".
void bindInterval(SQLite::Statement& statement, const DateInterval& interval);
// Rows whose "start" and "end" overlap the bound interval (both comparisons strict).
QString overlapCondition();

QString textValue(const SQLite::Column& column);
std::optional<QString> optionalTextValue(const SQLite::Column& column);
std::optional<bool> optionalBoolValue(const SQLite::Column& column);

} // namespace marrowby
