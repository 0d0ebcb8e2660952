#pragma once

#include <SQLiteCpp/Database.h>

namespace marrowby {

// The schema version a store holds after it is opened (PRAGMA user_version).
inline constexpr int kCurrentSchemaVersion = 9;

// Brings the store behind `connection` to the current schema in one transaction: an empty
// store is created in the current shape at once, a current store is left as it is, an older
// store is carried forward (migrateToCurrentSchema), and anything else is refused with
// UnsupportedSchemaError.
void prepareStoreSchema(SQLite::Database& connection);

// The number of the schema the store holds; 0 for a store that was never set up.
int storedSchemaVersion(SQLite::Database& connection);

} // namespace marrowby
