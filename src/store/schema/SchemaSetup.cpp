#include "store/schema/SchemaSetup.h"

#include "store/StoreError.h"
#include "store/StoreTransaction.h"
#include "store/schema/BrevantileSchemaV9.h"
#include "store/schema/SchemaMigration.h"
#include "store/schema/SchemaSql.h"

namespace marrowby {

int storedSchemaVersion(SQLite::Database& connection) {
    return connection.execAndGet("PRAGMA user_version").getInt();
}

void prepareStoreSchema(SQLite::Database& connection) {
    writeTransaction(connection, [&] {
        const int version = storedSchemaVersion(connection);
        if (version == kCurrentSchemaVersion)
            return;
        if (version == 0) {
            // A store without a version is new only when it holds nothing at all; any other
            // database file is not ours to reshape.
            const int tables = connection
                                   .execAndGet("SELECT count(*) FROM sqlite_schema WHERE type = "
                                               "'table' AND name NOT LIKE 'sqlite_%'")
                                   .getInt();
            if (tables != 0)
                throw UnsupportedSchemaError(version);
            for (const QString& statement : createSchemaStatements(BrevantileSchemaV9::schema()))
                connection.exec(statement.toStdString());
            connection.exec("PRAGMA user_version = " + std::to_string(kCurrentSchemaVersion));
            return;
        }
        if (version > 0 && version < kCurrentSchemaVersion) {
            migrateToCurrentSchema(connection, version);
            return;
        }
        throw UnsupportedSchemaError(version);
    });
}

} // namespace marrowby
