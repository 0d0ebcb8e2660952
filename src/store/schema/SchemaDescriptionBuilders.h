#pragma once

#include "store/schema/SchemaModel.h"

// Short builders for writing schema versions down as tables of attributes. Internal to the
// schema folder: only the version descriptions include it.

namespace marrowby::schema_builders {

using T = AttributeType;

inline AttributeDescription required(const char* name, AttributeType type) {
    return {QString::fromLatin1(name), type, false, std::nullopt};
}

inline AttributeDescription optional(const char* name, AttributeType type) {
    return {QString::fromLatin1(name), type, true, std::nullopt};
}

inline AttributeDescription defaultTrue(const char* name) {
    return {QString::fromLatin1(name), AttributeType::boolean, false, AttributeDefault{true}};
}

// An entity whose first attribute is its unique key unless `firstIsUnique` says otherwise.
inline EntityDescription entity(const char* name, QList<AttributeDescription> attributes,
                                bool firstIsUnique = true) {
    EntityDescription description;
    description.name = QString::fromLatin1(name);
    description.attributes = std::move(attributes);
    if (firstIsUnique)
        description.uniqueAttribute = description.attributes.first().name;
    return description;
}

} // namespace marrowby::schema_builders
