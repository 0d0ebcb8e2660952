#pragma once

#include "domain/ActivitySegment.h"
#include "store/schema/SchemaModel.h"

#include <SQLiteCpp/Statement.h>
#include <optional>

namespace marrowby {

class RepeatedTexts;

// The stored row of one recorded segment. Its browser domain is not part of it: that lives in
// a SegmentBrowserDomainEntity row and is handed to `toDomain` by the reader.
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

    // Reads the row from `statement`'s columns, which start at `firstColumn` and follow the
    // attributes' declaration order. A reader of many rows passes `repeated` so the rows share
    // their repeated texts.
    static ActivitySegmentEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0,
                                         RepeatedTexts* repeated = nullptr);
    // Binds every attribute in declaration order to parameters 1 to 13.
    void bind(SQLite::Statement& statement) const;

    // The segment this row holds, with the given browser domain. Throws PersistenceError at the
    // first check that fails.
    ActivitySegment toDomain(std::optional<BrowserDomain> browserDomain) const;
};

} // namespace marrowby
