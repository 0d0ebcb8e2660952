#pragma once

#include "store/schema/SchemaModel.h"

#include <QStringList>

namespace marrowby {

// SQL generated from a schema description. One table per entity, one column per attribute
// (named as the attribute), UNIQUE on the unique attribute, and for a child entity a column
// named after its to-one inverse that refers to its owner's unique attribute and cascades
// its deletion. Column values are never part of the generated text: statements carry "?"
// placeholders for bound parameters.

QString quotedIdentifier(const QString& name);

// Every statement that creates the tables and indexes of `schema` in an empty store.
QStringList createSchemaStatements(const SchemaVersionDescription& schema);

// The statements of createSchemaStatements that create `entity`'s table and its indexes.
QStringList createEntityStatements(const SchemaVersionDescription& schema,
                                   const EntityDescription& entity);

// The comma-separated, quoted column list of `entity`'s attributes in declaration order.
QString columnList(const EntityDescription& entity);

// The columns of `entity`'s table under `schema`: its attributes, then a child's owner column.
QStringList tableColumns(const SchemaVersionDescription& schema, const EntityDescription& entity);

// INSERT of every attribute of `entity`, in declaration order, one placeholder each.
QString insertStatement(const EntityDescription& entity);

// INSERT of every attribute that, when a row with the same unique value is already stored,
// replaces that row's other attributes instead (the store keeps one row per unique value).
QString upsertStatement(const EntityDescription& entity);

} // namespace marrowby
