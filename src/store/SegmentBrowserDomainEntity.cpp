#include "store/SegmentBrowserDomainEntity.h"

#include "domain/TextFormats.h"
#include "store/SqlValues.h"
#include "store/StoreError.h"
#include "store/schema/BrevantileSchemaV9.h"

namespace marrowby {

const EntityDescription& SegmentBrowserDomainEntity::description() {
    static const EntityDescription& entity =
        *BrevantileSchemaV9::schema().entity(entity_names::segmentBrowserDomain);
    return entity;
}

SegmentBrowserDomainEntity::SegmentBrowserDomainEntity(const QUuid& segmentID, const QString& host)
    : segmentID(uuidText(segmentID)), host(host) {}

void SegmentBrowserDomainEntity::bind(SQLite::Statement& statement) const {
    bindText(statement, 1, segmentID);
    bindText(statement, 2, host);
}

std::pair<QUuid, BrowserDomain> SegmentBrowserDomainEntity::toDomain() const {
    // An identifier that is not UUID text becomes the null UUID rather than failing; only a host
    // that forms no domain throws.
    const QUuid id = uuidFromText(segmentID).value_or(QUuid());
    auto domain = BrowserDomain::fromHost(host);
    if (!domain)
        throw PersistenceError::unreadableRecord(id, QStringLiteral("segment.browserDomain"));
    return {id, std::move(*domain)};
}

} // namespace marrowby
