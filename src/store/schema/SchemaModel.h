#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// The store's shape written down as data: every schema version is a list of entity
// descriptions, and the SQL that creates or checks a store is generated from them. Keeping
// the versions as data lets each older version sit beside the current one unchanged.

enum class AttributeType {
    uuid,        // upper-case UUID text
    text,        // UTF-8 text; enumerations keep their raw texts
    decimalText, // canonical decimal text
    date,        // seconds since 2001-01-01T00:00:00Z
    integer64,
    boolean,
};

// A declared default value; only Boolean defaults occur in the store's history.
struct AttributeDefault {
    bool boolean = false;
    bool operator==(const AttributeDefault&) const = default;
};

struct AttributeDescription {
    QString name;
    AttributeType type = AttributeType::text;
    bool isOptional = false;
    std::optional<AttributeDefault> defaultValue;
    bool operator==(const AttributeDescription&) const = default;
};

// A to-many relationship, declared on its owner. Every child row names its owner through the
// to-one attribute `inverse` (which holds the owner's unique attribute), and deleting the
// owner deletes its children.
struct RelationshipDescription {
    QString name;
    QString childEntity;
    QString inverse;
    bool operator==(const RelationshipDescription&) const = default;
};

// An index on an expression over the entity's columns, for a read that asks about a value no
// single column holds. Named after its entity and `name`.
struct IndexedExpression {
    QString name;
    QString expression; // SQL over the quoted column names

    bool operator==(const IndexedExpression&) const = default;
};

struct EntityDescription {
    QString name;
    QList<AttributeDescription> attributes;
    // The first attribute when the entity has a unique one; children have none.
    std::optional<QString> uniqueAttribute;
    QList<RelationshipDescription> relationships;
    // Attributes the store's reads filter or sort by; indexed, never part of the bound data.
    QList<QString> indexedAttributes;
    // Expressions the store's reads filter or sort by; indexed like attributes.
    QList<IndexedExpression> indexedExpressions;

    const AttributeDescription* attribute(const QString& attributeName) const;
    bool operator==(const EntityDescription&) const = default;
};

struct SchemaVersionIdentifier {
    int major = 0;
    int minor = 0;
    int patch = 0;
    bool operator==(const SchemaVersionIdentifier&) const = default;
};

struct SchemaVersionDescription {
    SchemaVersionIdentifier versionIdentifier;
    QList<EntityDescription> models;

    const EntityDescription* entity(const QString& entityName) const;
    // The owner's relationship whose children are `childEntity`, with its owner, if any.
    struct Ownership {
        const EntityDescription* owner = nullptr;
        const RelationshipDescription* relationship = nullptr;
    };
    std::optional<Ownership> ownerOf(const QString& childEntity) const;
};

} // namespace marrowby
