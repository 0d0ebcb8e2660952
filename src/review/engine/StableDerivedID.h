#pragma once

#include "domain/Instant.h"

#include <QString>
#include <QUuid>

namespace marrowby {

// The identifier of a piece cut out of a segment: the same piece of the same segment gets the
// same identifier every time a day is rebuilt, and any other cut gets another one. Stored
// reviews and reviewed items refer to these identifiers, so the recipe never changes: SHA-256
// of "<lower-case source id>|<start bits>|<end bits>" (the bounds as the hexadecimal IEEE 754
// bit patterns of seconds since 1970), the first 16 bytes with the version nibble set to 5 and
// the variant bits to 10.
QUuid stableDerivedID(const QUuid& sourceSegmentID, Instant start, Instant end);

// The text that is hashed, exposed so its exact bytes can be checked.
QString stableDerivedIDText(const QUuid& sourceSegmentID, Instant start, Instant end);

} // namespace marrowby
