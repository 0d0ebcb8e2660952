/*
 * Builds the message of a failed migration stage from its two versions and the reason, and keeps
 * both versions so callers can read them back.
 */
#include "store/schema/SchemaMigrationError.h"

namespace marrowby {

SchemaMigrationError::SchemaMigrationError(int fromVersion, int toVersion, const QString& reason)
    : StoreError(QStringLiteral("The activity store could not be brought up to date from schema "
                                "version %1 to version %2: %3")
                     .arg(fromVersion)
                     .arg(toVersion)
                     .arg(reason)),
      m_fromVersion(fromVersion), m_toVersion(toVersion) {}

} // namespace marrowby
