#pragma once

#include "store/schema/SchemaModel.h"

#include <QString>
#include <SQLiteCpp/Database.h>

namespace marrowby {

// A store's shape as one text, read from the database's own catalogue: every table with its
// strictness, its columns in order (name, declared type, NOT NULL, default, key), its indexes
// (unique or not, and on which columns) and its foreign keys with their delete actions, plus
// any other object the store holds. Two stores with the same text hold the same tables.
QString storeShape(SQLite::Database& connection);

// The shape of a store created from `schema`.
QString schemaShape(const SchemaVersionDescription& schema);

} // namespace marrowby
