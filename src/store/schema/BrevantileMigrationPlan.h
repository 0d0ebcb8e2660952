#pragma once

#include "store/schema/LightweightStage.h"
#include "store/schema/SchemaModel.h"

#include <QList>

namespace marrowby {

// The nine shapes the store has had and the steps between them. A store of version k (1 to 8)
// passes through stages k, k + 1, ..., 8 in that order, never skipping a version.
struct BrevantileMigrationPlan {
    // BrevantileSchemaV1 to BrevantileSchemaV9, in order.
    static const QList<const SchemaVersionDescription*>& schemas();
    // Eight lightweight stages: stage k carries version k to version k + 1.
    static const QList<LightweightStage>& stages();
    // The description of schema version `version`, or null when there is no such version.
    static const SchemaVersionDescription* schema(int version);
};

} // namespace marrowby
