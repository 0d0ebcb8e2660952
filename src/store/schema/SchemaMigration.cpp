#include "store/schema/SchemaMigration.h"

#include "store/StoreError.h"

namespace marrowby {

void migrateToCurrentSchema(SQLite::Database&, int storedVersion) {
    // The older schema versions and their stages are not described yet. Until they are, an
    // older store is refused rather than read in a shape this code does not know; refusing
    // leaves the file exactly as it was.
    throw UnsupportedSchemaError(storedVersion);
}

} // namespace marrowby
