#pragma once

#include "store/schema/SchemaModel.h"

namespace marrowby {

// The eight shapes the store had before the current one (BrevantileSchemaV9). Each is frozen:
// it describes exactly the tables a store of that version holds and never follows later
// changes, so a store written under it can be recognised and carried forward. An entity a
// version took over unchanged is the very description of the version that declared it.

// Recorded activity segments only.
struct BrevantileSchemaV1 {
    static constexpr SchemaVersionIdentifier versionIdentifier{1, 0, 0};
    static const SchemaVersionDescription& schema();
};

// Adds clients, projects, attribution and exclusion rules and per-segment review corrections.
struct BrevantileSchemaV2 {
    static constexpr SchemaVersionIdentifier versionIdentifier{2, 0, 0};
    static const SchemaVersionDescription& schema();
};

// Adds reviewed work items with their source slices (deleted with their item) and day
// approvals.
struct BrevantileSchemaV3 {
    static constexpr SchemaVersionIdentifier versionIdentifier{3, 0, 0};
    static const SchemaVersionDescription& schema();
};

// Adds the disposition of each reviewed work item.
struct BrevantileSchemaV4 {
    static constexpr SchemaVersionIdentifier versionIdentifier{4, 0, 0};
    static const SchemaVersionDescription& schema();
};

// Adds billing defaults and settings and the export history (snapshots with their lines and
// day revisions, deleted with their snapshot).
struct BrevantileSchemaV5 {
    static constexpr SchemaVersionIdentifier versionIdentifier{5, 0, 0};
    static const SchemaVersionDescription& schema();
};

// Adds the browser domain of a segment and of a rule.
struct BrevantileSchemaV6 {
    static constexpr SchemaVersionIdentifier versionIdentifier{6, 0, 0};
    static const SchemaVersionDescription& schema();
};

// The export snapshot gains four field flags, true by default, after includesRateAndAmount.
struct BrevantileSchemaV7 {
    static constexpr SchemaVersionIdentifier versionIdentifier{7, 0, 0};
    static const SchemaVersionDescription& schema();
};

// Adds a client's colour; the export snapshot's four newer flags move ahead of the older ones.
struct BrevantileSchemaV8 {
    static constexpr SchemaVersionIdentifier versionIdentifier{8, 0, 0};
    static const SchemaVersionDescription& schema();
};

} // namespace marrowby
