#pragma once

#include <QString>
#include <QVariantMap>
#include <SQLiteCpp/Database.h>

namespace marrowby::test {

// Inserts one row into `table` through `connection`; every key of `columns` is a column name.
// A QVariant binds as: invalid or null -> NULL, bool/int -> INTEGER, double -> REAL, anything
// else -> its text. For test fixtures that write rows the store objects never would.
void insertRow(SQLite::Database& connection, const QString& table, const QVariantMap& columns);

} // namespace marrowby::test
