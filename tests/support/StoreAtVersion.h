#pragma once

#include "store/schema/SchemaModel.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <SQLiteCpp/Database.h>
#include <memory>

namespace marrowby::test {

// A store file as an earlier build left it: created from the description of schema version
// `version` (1 to 9) and marked with that version, then filled with rows through a plain
// connection of its own (rollback journal, foreign keys on) before the store is opened. A
// QVariant binds as in RawRows: invalid or null -> NULL, bool/int -> INTEGER, double -> REAL,
// anything else -> its text.
class StoreAtVersion {
public:
    StoreAtVersion(const QString& path, int version);
    ~StoreAtVersion();

    const SchemaVersionDescription& schema() const { return *m_schema; }
    // Inserts one row; every key is a column name.
    void insert(const QString& entity, const QVariantMap& columns);
    SQLite::Database& connection() { return *m_connection; }
    // Closes the connection, so the file is complete and unlocked for the store to open.
    void close() { m_connection.reset(); }

private:
    const SchemaVersionDescription* m_schema;
    std::unique_ptr<SQLite::Database> m_connection;
};

// The bytes of the file at `path` (empty when it cannot be read).
QByteArray fileBytes(const QString& path);

} // namespace marrowby::test
