/*
 * Creates a store file at a chosen earlier schema version. The constructor looks up that version's
 * description, opens or creates the file, runs each create statement and stamps user_version
 * inside one transaction. A failing statement therefore leaves no half-built schema. insert then
 * adds rows through the same connection until close hands the file over.
 */
#include "support/StoreAtVersion.h"

#include "store/schema/BrevantileMigrationPlan.h"
#include "store/schema/SchemaSql.h"
#include "support/RowInsertion.h"

#include <QFile>
#include <SQLiteCpp/Transaction.h>
#include <stdexcept>

namespace marrowby::test {

StoreAtVersion::StoreAtVersion(const QString& path, int version)
    : m_schema(BrevantileMigrationPlan::schema(version)) {
    // A version with no description throws before any file is opened or created.
    if (!m_schema)
        throw std::invalid_argument("no schema version " + std::to_string(version));
    m_connection = std::make_unique<SQLite::Database>(path.toStdString(),
                                                      SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // With foreign keys on, rows inserted later must name parents that already exist, in the order
    // the schema requires.
    m_connection->exec("PRAGMA foreign_keys = ON");
    // Test stores need not survive a power cut; leaving out the syncs keeps row-by-row
    // filling fast.
    m_connection->exec("PRAGMA synchronous = OFF");
    SQLite::Transaction transaction(*m_connection);
    for (const QString& statement : createSchemaStatements(*m_schema))
        m_connection->exec(statement.toStdString());
    // user_version is the mark that tells a reader which version the file holds. It is set inside
    // the transaction so the mark and the schema commit together.
    m_connection->exec("PRAGMA user_version = " + std::to_string(version));
    transaction.commit();
}

StoreAtVersion::~StoreAtVersion() = default;

void StoreAtVersion::insert(const QString& entity, const QVariantMap& columns) {
    insertRow(*m_connection, entity, columns);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace marrowby::test
