#include "store/StoreError.h"

#include "domain/TextFormats.h"

namespace marrowby {

StoreError::StoreError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

PersistenceError::PersistenceError(QUuid id, QString field)
    : StoreError(QStringLiteral("A stored activity record could not be read (field: ") + field +
                 QStringLiteral(").")),
      m_id(id), m_field(std::move(field)) {}

DatabaseError::DatabaseError(QString message, int code, int extendedCode)
    : StoreError(std::move(message)), m_code(code), m_extendedCode(extendedCode) {}

UnsupportedSchemaError::UnsupportedSchemaError(int storedVersion)
    : StoreError(QStringLiteral("The activity store has a format this version of Marrowby cannot "
                                "open (schema version %1).")
                     .arg(storedVersion)),
      m_storedVersion(storedVersion) {}

InvalidSegmentError::InvalidSegmentError(QUuid segmentID)
    : StoreError(QStringLiteral("The activity segment %1 was not saved because it does not end "
                                "after it starts.")
                     .arg(uuidText(segmentID))),
      m_segmentID(segmentID) {}

} // namespace marrowby
