#pragma once

#include "store/schema/SchemaModel.h"
#include "store/schema/SchemaSql.h"

#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <string>

namespace marrowby::review_store {

// Statement text shared by the review store's files. Every value is a bound parameter; only
// names from the schema description are ever part of the text.

inline std::string sql(const QString& text) {
    return text.toStdString();
}

// "SELECT <every attribute> FROM <entity>", followed by `rest` (a WHERE clause, say).
inline std::string selectAll(const EntityDescription& entity, const QString& rest = QString()) {
    QString text =
        QStringLiteral("SELECT %1 FROM %2").arg(columnList(entity), quotedIdentifier(entity.name));
    if (!rest.isEmpty())
        text += QLatin1Char(' ') + rest;
    return sql(text);
}

// "DELETE FROM <entity>" followed by `rest`.
inline std::string deleteFrom(const EntityDescription& entity, const QString& rest) {
    return sql(QStringLiteral("DELETE FROM %1 %2").arg(quotedIdentifier(entity.name), rest));
}

template <typename Row> void insertRow(SQLite::Database& connection, const Row& row) {
    SQLite::Statement insert(connection, sql(insertStatement(Row::description())));
    row.bind(insert);
    insert.exec();
}

// Every row of `Row`'s entity, converted from its columns in fetch order.
template <typename Row> QList<Row> fetchAllRows(SQLite::Database& connection) {
    SQLite::Statement select(connection, selectAll(Row::description()));
    QList<Row> rows;
    while (select.executeStep())
        rows.append(Row::fromRow(select));
    return rows;
}

} // namespace marrowby::review_store
