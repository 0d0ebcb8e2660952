#pragma once

#include "store/StoreError.h"

namespace marrowby {

// A stage that carries the store from one schema version to the next could not be applied.
// The store stays at `fromVersion`, as it was before the stage began.
class SchemaMigrationError : public StoreError {
public:
    SchemaMigrationError(int fromVersion, int toVersion, const QString& reason);
    int fromVersion() const { return m_fromVersion; }
    int toVersion() const { return m_toVersion; }

private:
    int m_fromVersion;
    int m_toVersion;
};

} // namespace marrowby
