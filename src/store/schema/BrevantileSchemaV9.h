#pragma once

#include "store/schema/SchemaModel.h"

namespace marrowby {

// The current schema, version 9.0.0: every entity of the store in the order of its models
// list. A new store is created in this shape; older stores are carried forward to it.
struct BrevantileSchemaV9 {
    static constexpr SchemaVersionIdentifier versionIdentifier{9, 0, 0};
    static const SchemaVersionDescription& schema();
};

// The entities the segment store reads and writes, shared with their record classes so the
// column names are written down once.
namespace entity_names {
inline const QString activitySegment = QStringLiteral("ActivitySegmentEntity");
inline const QString segmentBrowserDomain = QStringLiteral("SegmentBrowserDomainEntity");
inline const QString segmentReview = QStringLiteral("SegmentReviewEntity");
} // namespace entity_names

} // namespace marrowby
