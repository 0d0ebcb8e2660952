#pragma once

#include "domain/BrowserDomain.h"
#include "store/schema/SchemaModel.h"

#include <QUuid>
#include <SQLiteCpp/Statement.h>
#include <utility>

namespace marrowby {

// The browser domain of one recorded segment, in a row of its own keyed by the segment's
// identifier; nothing in the store links it to the segment row.
struct SegmentBrowserDomainEntity {
    QString segmentID;
    QString host;

    static const EntityDescription& description();

    SegmentBrowserDomainEntity() = default;
    SegmentBrowserDomainEntity(const QUuid& segmentID, const QString& host);

    // Binds `segmentID` and `host` to parameters 1 and 2.
    void bind(SQLite::Statement& statement) const;

    // The segment's identifier and its domain, the host normalized again. Throws
    // PersistenceError (field "segment.browserDomain") when the host is not a domain.
    std::pair<QUuid, BrowserDomain> toDomain() const;
};

} // namespace marrowby
