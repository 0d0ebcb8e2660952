#include "store/schema/SchemaSetup.h"

#include "store/StoreTransaction.h"
#include "store/schema/BrevantileSchemaV9.h"
#include "store/schema/SchemaMigration.h"
#include "store/schema/SchemaSql.h"

namespace marrowby {

int storedSchemaVersion(SQLite::Database& connection) {
    return connection.execAndGet("PRAGMA user_version").getInt();
}

void prepareStoreSchema(SQLite::Database& connection) {
    // The lambda's result is carried out of the transaction, so migration runs on the connection
    // with no transaction open.
    const int version = writeTransaction(connection, [&] {
        const int version = openableSchemaVersion(connection);
        if (version == kCurrentSchemaVersion)
            addMissingExpressionIndexes(connection);
        if (version != 0)
            return version;
        for (const QString& statement : createSchemaStatements(BrevantileSchemaV9::schema()))
            connection.exec(statement.toStdString());
        // The version is set in the same transaction that created the tables.
        connection.exec("PRAGMA user_version = " + std::to_string(kCurrentSchemaVersion));
        return kCurrentSchemaVersion;
    });
    // Each stage is a transaction of its own, so a failed stage keeps the stages before it.
    if (version < kCurrentSchemaVersion)
        migrateToCurrentSchema(connection, version);
}

} // namespace marrowby
