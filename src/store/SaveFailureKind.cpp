#include "store/SaveFailureKind.h"

#include "store/StoreError.h"

#include <sqlite3.h>

namespace marrowby {

CaptureSaveFailure saveFailureKind(const std::exception& error) {
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    if (!database)
        return CaptureSaveFailure::other;
    // The primary code is the low byte of the extended one; either may be all we were given.
    const int code =
        (database->extendedCode() ? database->extendedCode() : database->code()) & 0xff;
    switch (code) {
    case SQLITE_FULL:
        return CaptureSaveFailure::diskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return CaptureSaveFailure::readOnly;
    default:
        return CaptureSaveFailure::other;
    }
}

} // namespace marrowby
