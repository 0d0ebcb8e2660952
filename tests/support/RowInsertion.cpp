/*
 * Builds and runs one parameterised INSERT for a test fixture. insertRow quotes the table and each
 * column name and writes one "?" per column, then walks the same map a second time to bind the
 * values through bindVariant, which picks an SQLite storage class for each QVariant. Names and
 * values line up only because both walks go over the same QVariantMap, which keeps its keys in one
 * sorted order.
 */
#include "support/RowInsertion.h"

#include "store/schema/SchemaSql.h"

#include <QStringList>
#include <SQLiteCpp/Statement.h>

namespace marrowby::test {

namespace {

// Binds one value at a 1-based parameter index, choosing NULL, INTEGER, REAL or TEXT from the
// variant's type.
void bindVariant(SQLite::Statement& statement, int index, const QVariant& value) {
    // Invalid and null variants both bind SQL NULL through the one-argument bind.
    if (!value.isValid() || value.isNull()) {
        statement.bind(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        // SQLite has no boolean type, so true and false are stored as 1 and 0.
        statement.bind(index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // All four integer types go through one 64-bit integer bind.
        statement.bind(index, static_cast<int64_t>(value.toLongLong()));
        break;
    case QMetaType::Double:
        statement.bind(index, value.toDouble());
        break;
    default:
        // Every other type (strings, dates, UUIDs and so on) is stored as the UTF-8 text of its
        // toString().
        statement.bind(index, value.toString().toStdString());
        break;
    }
}

} // namespace

void insertRow(SQLite::Database& connection, const QString& table, const QVariantMap& columns) {
    QStringList names;
    QStringList placeholders;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names.append(quotedIdentifier(it.key()));
        placeholders.append(QStringLiteral("?"));
    }
    SQLite::Statement statement(connection,
                                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(quotedIdentifier(table), names.join(QStringLiteral(", ")),
                                         placeholders.join(QStringLiteral(", ")))
                                    .toStdString());
    // SQLite numbers its parameters from 1, in the order the placeholders were written above.
    int index = 1;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        bindVariant(statement, index++, it.value());
    statement.exec();
}

} // namespace marrowby::test
