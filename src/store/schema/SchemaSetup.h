#pragma once

#include <SQLiteCpp/Database.h>

namespace marrowby {

// The schema version a store holds after it is opened (PRAGMA user_version).
inline constexpr int kCurrentSchemaVersion = 9;

// Brings the store behind `connection` to the current schema: an empty store is created in
// the current shape in one transaction, a current store is left as it is, an older store is
// carried forward stage by stage (migrateToCurrentSchema), and anything else is refused with
// UnsupportedSchemaError before anything is changed. Must be called outside any transaction.
void prepareStoreSchema(SQLite::Database& connection);

// The number of the schema the store holds; 0 for a store that was never set up.
int storedSchemaVersion(SQLite::Database& connection);

} // namespace marrowby
