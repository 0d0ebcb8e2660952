#pragma once

#include <SQLiteCpp/Database.h>

namespace marrowby {

// Carries a store written under schema version `storedVersion` (1 to 8) forward, one version
// at a time, to the current schema, inside the caller's transaction, and records the new
// version. Throws UnsupportedSchemaError when the store cannot be carried forward.
void migrateToCurrentSchema(SQLite::Database& connection, int storedVersion);

} // namespace marrowby
