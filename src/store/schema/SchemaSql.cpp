/*
 * Turns a schema description into SQLite text: quoted identifiers, column clauses, one CREATE
 * TABLE … STRICT per entity followed by its indexes, and INSERT and upsert statements with one
 * placeholder per attribute. createSchemaStatements walks schema.models in order and concatenates
 * createEntityStatements for each. columnList and tableColumns let callers match the table layout,
 * where a child's owner column comes after every attribute.
 */
#include "store/schema/SchemaSql.h"

#include <stdexcept>

namespace marrowby {

// Doubles every embedded double quote and then wraps the whole name in double quotes, so a"b
// becomes "a""b".
QString quotedIdentifier(const QString& name) {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

namespace {

// Maps attribute types onto storage classes a STRICT table accepts, with dates stored as REAL. The
// return after the switch covers a value outside the listed enumerators.
QString sqlType(AttributeType type) {
    switch (type) {
    case AttributeType::uuid:
    case AttributeType::text:
    case AttributeType::decimalText:
        return QStringLiteral("TEXT");
    case AttributeType::date:
        return QStringLiteral("REAL");
    case AttributeType::integer64:
    case AttributeType::boolean:
        return QStringLiteral("INTEGER");
    }
    return QStringLiteral("TEXT");
}

// Builds one column clause in a fixed order: the type, NOT NULL for a required attribute, a
// DEFAULT of 1 or 0 taken from the default's boolean member, UNIQUE for the entity's unique
// attribute, and for booleans a CHECK limiting the value to 0 or 1. For example, a required
// boolean done defaulting to false gives "done" INTEGER NOT NULL DEFAULT 0 CHECK ("done" IN (0,
// 1)).
QString columnDefinition(const EntityDescription& entity, const AttributeDescription& attribute) {
    const QString column = quotedIdentifier(attribute.name);
    QString definition = column + QLatin1Char(' ') + sqlType(attribute.type);
    if (!attribute.isOptional)
        definition += QStringLiteral(" NOT NULL");
    if (attribute.defaultValue)
        definition += attribute.defaultValue->boolean ? QStringLiteral(" DEFAULT 1")
                                                      : QStringLiteral(" DEFAULT 0");
    if (entity.uniqueAttribute == attribute.name)
        definition += QStringLiteral(" UNIQUE");
    if (attribute.type == AttributeType::boolean)
        definition += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(column);
    return definition;
}

// The index is named table_name and quoted as a whole, so entity Task indexed on due gets
// "Task_due". `indexed` is inserted as given and must already be quoted or parenthesised by the
// caller.
QString indexStatement(const QString& table, const QString& name, const QString& indexed) {
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(quotedIdentifier(table + QLatin1Char('_') + name), quotedIdentifier(table), indexed);
}

QString indexStatement(const QString& table, const QString& column) {
    return indexStatement(table, column, quotedIdentifier(column));
}

} // namespace

QStringList createEntityStatements(const SchemaVersionDescription& schema,
                                   const EntityDescription& entity) {
    QStringList statements;
    QStringList columns;
    for (const auto& attribute : entity.attributes)
        columns.append(columnDefinition(entity, attribute));
    // A child entity gets one extra column, named after the relationship's inverse, that refers to
    // the owner's unique attribute. Without such an attribute there is no column to refer to, so
    // generation stops with logic_error.
    const auto ownership = schema.ownerOf(entity.name);
    if (ownership) {
        if (!ownership->owner->uniqueAttribute)
            throw std::logic_error("an owning entity needs a unique attribute");
        columns.append(QStringLiteral("%1 TEXT REFERENCES %2 (%3) ON DELETE CASCADE")
                           .arg(quotedIdentifier(ownership->relationship->inverse),
                                quotedIdentifier(ownership->owner->name),
                                quotedIdentifier(*ownership->owner->uniqueAttribute)));
    }
    statements.append(QStringLiteral("CREATE TABLE %1 (%2) STRICT")
                          .arg(quotedIdentifier(entity.name), columns.join(QStringLiteral(", "))));
    // Indexes follow the table in this order: the owner column first, then plain attributes, then
    // expressions, which are wrapped in parentheses as SQLite requires for an expression index.
    if (ownership)
        statements.append(indexStatement(entity.name, ownership->relationship->inverse));
    for (const auto& indexed : entity.indexedAttributes)
        statements.append(indexStatement(entity.name, indexed));
    for (const auto& indexed : entity.indexedExpressions)
        statements.append(indexStatement(entity.name, indexed.name,
                                         QLatin1Char('(') + indexed.expression + QLatin1Char(')')));
    return statements;
}

QStringList createSchemaStatements(const SchemaVersionDescription& schema) {
    QStringList statements;
    for (const auto& entity : schema.models)
        statements.append(createEntityStatements(schema, entity));
    return statements;
}

QString columnList(const EntityDescription& entity) {
    QStringList columns;
    for (const auto& attribute : entity.attributes)
        columns.append(quotedIdentifier(attribute.name));
    return columns.join(QStringLiteral(", "));
}

QString insertStatement(const EntityDescription& entity) {
    QStringList placeholders;
    for (qsizetype i = 0; i < entity.attributes.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quotedIdentifier(entity.name), columnList(entity),
             placeholders.join(QStringLiteral(", ")));
}

// Every attribute except the unique one is assigned from excluded, the row whose insert
// conflicted. An entity whose only attribute is its unique one has nothing to assign, so the
// statement ends with DO NOTHING.
QString upsertStatement(const EntityDescription& entity) {
    if (!entity.uniqueAttribute)
        throw std::logic_error("an upsert needs a unique attribute");
    QStringList assignments;
    for (const auto& attribute : entity.attributes) {
        if (attribute.name == *entity.uniqueAttribute)
            continue;
        const QString column = quotedIdentifier(attribute.name);
        assignments.append(column + QStringLiteral(" = excluded.") + column);
    }
    const QString conflict =
        QStringLiteral(" ON CONFLICT (%1) DO ").arg(quotedIdentifier(*entity.uniqueAttribute));
    return insertStatement(entity) + conflict +
           (assignments.isEmpty()
                ? QStringLiteral("NOTHING")
                : QStringLiteral("UPDATE SET ") + assignments.join(QStringLiteral(", ")));
}

// Unlike columnList, this returns bare names and includes the owner column, in the order the
// CREATE TABLE statement declares them.
QStringList tableColumns(const SchemaVersionDescription& schema, const EntityDescription& entity) {
    QStringList columns;
    for (const auto& attribute : entity.attributes)
        columns.append(attribute.name);
    if (const auto ownership = schema.ownerOf(entity.name))
        columns.append(ownership->relationship->inverse);
    return columns;
}

} // namespace marrowby
