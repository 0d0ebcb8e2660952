/*
 * Lists the nine schema descriptions in version order and derives from them, once, the lightweight
 * stages between neighbouring versions; stages() reads schemas(), and schema(version) maps a
 * one-based version number onto that same list.
 */
#include "store/schema/BrevantileMigrationPlan.h"

#include "store/schema/BrevantileSchemaHistory.h"
#include "store/schema/BrevantileSchemaV9.h"

namespace marrowby {

const QList<const SchemaVersionDescription*>& BrevantileMigrationPlan::schemas() {
    static const QList<const SchemaVersionDescription*> schemas{
        &BrevantileSchemaV1::schema(), &BrevantileSchemaV2::schema(),
        &BrevantileSchemaV3::schema(), &BrevantileSchemaV4::schema(),
        &BrevantileSchemaV5::schema(), &BrevantileSchemaV6::schema(),
        &BrevantileSchemaV7::schema(), &BrevantileSchemaV8::schema(),
        &BrevantileSchemaV9::schema()};
    return schemas;
}

const QList<LightweightStage>& BrevantileMigrationPlan::stages() {
    static const QList<LightweightStage> stages = [] {
        QList<LightweightStage> stages;
        const auto& versions = schemas();
        // Pairs each version with the next: nine versions give i from 0 to 7, so eight stages,
        // with stage i carrying versions[i] to versions[i + 1].
        for (qsizetype i = 0; i + 1 < versions.size(); ++i)
            stages.append(LightweightStage::between(*versions[i], *versions[i + 1]));
        return stages;
    }();
    return stages;
}

const SchemaVersionDescription* BrevantileMigrationPlan::schema(int version) {
    const auto& versions = schemas();
    // Version 1 is index 0 and version 9 index 8; 0, negatives and 10 upward fall outside and
    // yield null.
    if (version < 1 || version > versions.size())
        return nullptr;
    return versions[version - 1];
}

} // namespace marrowby
