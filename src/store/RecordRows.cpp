/*
 * Shared helpers for record rows: entity descriptions are looked up by name in
 * BrevantileSchemaV9's schema, and identifier text that fails to parse throws PersistenceError for
 * the null identifier.
 */
#include "store/RecordRows.h"

#include "domain/TextFormats.h"
#include "store/StoreError.h"
#include "store/schema/BrevantileSchemaV9.h"

namespace marrowby {

const EntityDescription& entityNamed(const char* name) {
    return *BrevantileSchemaV9::schema().entity(QString::fromLatin1(name));
}

QUuid rowID(const QString& text) {
    const auto id = uuidFromText(text);
    if (!id)
        throw PersistenceError::unreadableRecord(QUuid(), QStringLiteral("id"));
    return *id;
}

} // namespace marrowby
