#include "store/schema/StoreShape.h"

#include "store/schema/SchemaSql.h"

#include <QStringList>
#include <SQLiteCpp/Statement.h>

namespace marrowby {

namespace {

// SQL NULL is written as the word NULL, so a missing default stays visible. Text is read with its
// byte count rather than up to a terminating zero.
QString text(const SQLite::Column& column) {
    if (column.isNull())
        return QStringLiteral("NULL");
    return QString::fromUtf8(column.getText(), column.getBytes());
}

// Every row of a catalogue query on `name`, its columns joined by "|".
QStringList catalogueRows(SQLite::Database& connection, const char* query, const QString& name) {
    SQLite::Statement statement(connection, query);
    statement.bind(1, name.toStdString());
    QStringList rows;
    while (statement.executeStep()) {
        QStringList values;
        for (int i = 0; i < statement.getColumnCount(); ++i)
            values.append(text(statement.getColumn(i)));
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

QString tableShape(SQLite::Database& connection, const QString& table) {
    QStringList lines;
    lines.append(QStringLiteral("table ") + table + QStringLiteral(" strict=") +
                 catalogueRows(connection,
                               "SELECT strict FROM pragma_table_list WHERE schema = 'main' "
                               "AND name = ?",
                               table)
                     .join(QLatin1Char(',')));
    // Columns keep their declared order (cid), because column order is part of a table's shape.
    for (const QString& column :
         catalogueRows(connection,
                       "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) "
                       "ORDER BY cid",
                       table))
        lines.append(QStringLiteral("  column ") + column);
    // Index names are left out: what matters is which columns are indexed and how.
    QStringList indexes;
    SQLite::Statement indexList(
        connection, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?)");
    indexList.bind(1, table.toStdString());
    while (indexList.executeStep()) {
        const QString index = text(indexList.getColumn(0));
        indexes.append(
            QStringLiteral("  index unique=%1 origin=%2 partial=%3 on ")
                .arg(text(indexList.getColumn(1)), text(indexList.getColumn(2)),
                     text(indexList.getColumn(3))) +
            catalogueRows(connection, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", index)
                .join(QLatin1Char(',')));
    }
    indexes.sort();
    lines.append(indexes);
    QStringList keys = catalogueRows(connection,
                                     "SELECT \"from\", \"table\", \"to\", on_update, on_delete "
                                     "FROM pragma_foreign_key_list(?)",
                                     table);
    keys.sort();
    for (const QString& key : keys)
        lines.append(QStringLiteral("  foreign key ") + key);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString storeShape(SQLite::Database& connection) {
    QStringList parts;
    // Internal sqlite_ objects are left out, and so are indexes here, since they appear under
    // their tables. Ordering by type puts triggers and views in parts before any table block is
    // appended.
    SQLite::Statement objects(connection,
                              "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' "
                              "AND type <> 'index' ORDER BY type, name");
    QStringList tables;
    while (objects.executeStep()) {
        const QString type = text(objects.getColumn(0));
        const QString name = text(objects.getColumn(1));
        if (type == QLatin1String("table"))
            tables.append(name);
        else
            parts.append(type + QLatin1Char(' ') + name);
    }
    for (const QString& table : tables)
        parts.append(tableShape(connection, table));
    return parts.join(QLatin1Char('\n'));
}

QString schemaShape(const SchemaVersionDescription& schema) {
    // An in-memory database starts empty and disappears when reference goes out of scope, so the
    // description's shape is measured without touching any store.
    SQLite::Database reference(":memory:", SQLite::OPEN_READWRITE);
    for (const QString& statement : createSchemaStatements(schema))
        reference.exec(statement.toStdString());
    return storeShape(reference);
}

} // namespace marrowby
