#pragma once

#include "store/schema/SchemaModel.h"

#include <QStringList>

namespace marrowby {

// One step of the store from one schema version to the next, worked out from nothing but the
// difference between the two descriptions: an entity the newer version adds is created empty,
// an entity whose table changed is rebuilt with its rows copied over column by column by name
// (a column the newer version adds takes its declared default), an index the newer version
// adds to an unchanged table is created, and every other table is left exactly as it is. No
// stage runs code of its own on the rows.
struct LightweightStage {
    int fromVersion = 0;
    int toVersion = 0;
    QStringList createdEntities;
    QStringList rebuiltEntities;
    // The SQL that makes a store of `fromVersion` one of `toVersion`, without the version
    // bump. A rebuild drops and recreates tables that other tables refer to, so the statements
    // must run with foreign keys off (see needsForeignKeysOff) and be checked afterwards.
    QStringList statements;

    bool needsForeignKeysOff() const { return !rebuiltEntities.isEmpty(); }

    // Throws std::logic_error when `to` leaves out an entity of `from`: dropping stored rows
    // is never a lightweight step.
    static LightweightStage between(const SchemaVersionDescription& from,
                                    const SchemaVersionDescription& to);
};

} // namespace marrowby
