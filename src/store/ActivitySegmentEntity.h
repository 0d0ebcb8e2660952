#pragma once

#include "domain/ActivitySegment.h"
#include "store/schema/SchemaModel.h"

#include <SQLiteCpp/Statement.h>
#include <optional>

namespace marrowby {

// The stored row of one recorded segment, as written. Its browser domain is not part of it:
// that lives in a SegmentBrowserDomainEntity row. ActivitySegmentRowReader reads the rows back.
struct ActivitySegmentEntity {
    QString id;
    double start = 0.0;
    double end = 0.0;
    QString kindRaw;
    std::optional<QString> gapReasonRaw;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> applicationName;
    std::optional<QString> contextKindRaw;
    std::optional<QString> contextTitle;
    QString evidenceRaw;
    QString originRaw;
    QString timeZoneIdentifier;
    qint64 utcOffsetSeconds = 0;

    static const EntityDescription& description();

    ActivitySegmentEntity() = default;
    explicit ActivitySegmentEntity(const ActivitySegment& segment);

    // Binds every attribute in declaration order to parameters 1 to 13.
    void bind(SQLite::Statement& statement) const;

    // The focus kind a stored "contextKindRaw" names; nothing for any other text.
    static std::optional<FocusedContext::Kind> contextKind(QStringView raw);
};

} // namespace marrowby
