#include "store/schema/SchemaMigration.h"

#include "store/StoreError.h"
#include "store/StoreTransaction.h"
#include "store/schema/BrevantileMigrationPlan.h"
#include "store/schema/SchemaMigrationError.h"
#include "store/schema/SchemaSetup.h"
#include "store/schema/StoreShape.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <optional>

namespace marrowby {

namespace {

// Rebuilding a table that others refer to must not delete their rows (dropping a table with
// foreign keys on deletes its children). The setting only changes outside a transaction.
class ForeignKeysOff {
public:
    explicit ForeignKeysOff(SQLite::Database& connection)
        : m_connection(connection),
          m_wasOn(connection.execAndGet("PRAGMA foreign_keys").getInt() != 0) {
        m_connection.exec("PRAGMA foreign_keys = OFF");
    }
    ~ForeignKeysOff() {
        if (!m_wasOn)
            return;
        try {
            m_connection.exec("PRAGMA foreign_keys = ON");
        } catch (...) {
            // The connection is closed with the failed open; nothing else uses it.
        }
    }
    ForeignKeysOff(const ForeignKeysOff&) = delete;
    ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

private:
    SQLite::Database& m_connection;
    bool m_wasOn;
};

// The first table holding a row that refers to a missing row, if any.
std::optional<QString> brokenReference(SQLite::Database& connection) {
    SQLite::Statement check(connection, "PRAGMA foreign_key_check");
    if (!check.executeStep())
        return std::nullopt;
    return QString::fromUtf8(check.getColumn(0).getText());
}

void runStage(SQLite::Database& connection, const LightweightStage& stage) {
    std::optional<ForeignKeysOff> foreignKeysOff;
    if (stage.needsForeignKeysOff())
        foreignKeysOff.emplace(connection);
    try {
        writeTransaction(connection, [&] {
            // Another connection may have carried the store on in the meantime.
            if (storedSchemaVersion(connection) != stage.fromVersion)
                return;
            for (const QString& statement : stage.statements)
                connection.exec(statement.toStdString());
            if (stage.needsForeignKeysOff()) {
                if (const auto table = brokenReference(connection))
                    throw SchemaMigrationError(
                        stage.fromVersion, stage.toVersion,
                        QStringLiteral("a row of %1 refers to a row that does not exist.")
                            .arg(*table));
            }
            connection.exec("PRAGMA user_version = " + std::to_string(stage.toVersion));
        });
    } catch (const SQLite::Exception& error) {
        throw SchemaMigrationError(stage.fromVersion, stage.toVersion,
                                   QString::fromUtf8(error.what()));
    }
}

// The current schema as a store of it was written before its reads gained the expression
// indexes: the same tables, rows and version, so such a store is still a current one.
const SchemaVersionDescription& currentSchemaBeforeExpressionIndexes() {
    static const SchemaVersionDescription schema = [] {
        SchemaVersionDescription schema = *BrevantileMigrationPlan::schemas().last();
        for (auto& entity : schema.models)
            entity.indexedExpressions.clear();
        return schema;
    }();
    return schema;
}

} // namespace

int openableSchemaVersion(SQLite::Database& connection) {
    const int version = storedSchemaVersion(connection);
    if (version == 0) {
        // A store without a version is new only when it holds nothing at all; any other
        // database file is not ours to reshape.
        const int objects =
            connection
                .execAndGet("SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'")
                .getInt();
        if (objects != 0)
            throw UnsupportedSchemaError(version);
        return version;
    }
    const SchemaVersionDescription* schema = BrevantileMigrationPlan::schema(version);
    if (!schema)
        throw UnsupportedSchemaError(version);
    const QString shape = storeShape(connection);
    if (shape != schemaShape(*schema) &&
        !(schema == BrevantileMigrationPlan::schemas().last() &&
          shape == schemaShape(currentSchemaBeforeExpressionIndexes())))
        throw UnsupportedSchemaError(version);
    return version;
}

void addMissingExpressionIndexes(SQLite::Database& connection) {
    const SchemaVersionDescription& current = *BrevantileMigrationPlan::schemas().last();
    if (storeShape(connection) == schemaShape(current))
        return;
    const auto stage = LightweightStage::between(currentSchemaBeforeExpressionIndexes(), current);
    for (const QString& statement : stage.statements)
        connection.exec(statement.toStdString());
}

void migrateToCurrentSchema(SQLite::Database& connection, int storedVersion) {
    for (const auto& stage : BrevantileMigrationPlan::stages()) {
        if (stage.fromVersion >= storedVersion)
            runStage(connection, stage);
    }
}

} // namespace marrowby
