#pragma once

#include <SQLiteCpp/Database.h>

namespace marrowby {

// The schema version of the store behind `connection` when this build can open it: 0 for a
// store that holds nothing at all, k (1 to 9) for a store whose tables have exactly the shape
// of schema version k (a current store may lack the expression indexes, which
// addMissingExpressionIndexes then adds). Anything else (an unknown or newer version, another
// program's database, tables of no known shape) throws UnsupportedSchemaError. Only reads.
int openableSchemaVersion(SQLite::Database& connection);

// Carries a store of schema version `storedVersion` (1 to 8) forward one version at a time,
// through every stage of the migration plan, to the current schema. Each stage runs together
// with its version bump in a transaction of its own, so a stage that fails (throwing
// SchemaMigrationError) leaves the store at the version it began from. Must be called outside
// any transaction.
void migrateToCurrentSchema(SQLite::Database& connection, int storedVersion);

// Gives a current store written before the current schema's reads gained their expression
// indexes those indexes; leaves every other current store as it is. Runs inside the caller's
// write transaction.
void addMissingExpressionIndexes(SQLite::Database& connection);

} // namespace marrowby
