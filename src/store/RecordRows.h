#pragma once

#include "store/schema/SchemaModel.h"

#include <QString>
#include <QUuid>

namespace marrowby {

// Helpers the record classes share when reading and writing their rows.

// The description of the entity `name` in the current schema; records always hold that shape.
const EntityDescription& entityNamed(const char* name);

// The identifier of a stored row. Without a readable identifier the failure cannot name its
// row, so it reports the null identifier with the field "id".
QUuid rowID(const QString& text);

} // namespace marrowby
