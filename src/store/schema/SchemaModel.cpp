/*
 * Linear lookups over the schema description lists; each returns the first match in list order as
 * a pointer into the list, valid while the description is unchanged.
 */
#include "store/schema/SchemaModel.h"

namespace marrowby {

const AttributeDescription* EntityDescription::attribute(const QString& attributeName) const {
    for (const auto& attribute : attributes) {
        if (attribute.name == attributeName)
            return &attribute;
    }
    return nullptr;
}

const EntityDescription* SchemaVersionDescription::entity(const QString& entityName) const {
    for (const auto& entity : models) {
        if (entity.name == entityName)
            return &entity;
    }
    return nullptr;
}

// Scans owners in model order, then each owner's relationships, so a child claimed twice resolves
// to the first owner.
std::optional<SchemaVersionDescription::Ownership>
SchemaVersionDescription::ownerOf(const QString& childEntity) const {
    for (const auto& entity : models) {
        for (const auto& relationship : entity.relationships) {
            if (relationship.childEntity == childEntity)
                return Ownership{&entity, &relationship};
        }
    }
    return std::nullopt;
}

} // namespace marrowby
