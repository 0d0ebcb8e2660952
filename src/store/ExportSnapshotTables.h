#pragma once

#include "billing/ExportSnapshot.h"
#include "domain/DateInterval.h"

#include <QList>
#include <QUuid>
#include <SQLiteCpp/Database.h>

namespace marrowby {

// The reads and writes of the export history rows, as synchronous steps on one connection
// inside the caller's transaction.
namespace export_snapshot_tables {

// Whether a snapshot with this identifier is recorded.
bool contains(SQLite::Database& connection, const QUuid& snapshotID);

// Inserts the snapshot's row, then its line rows, then its day revision rows.
void insert(SQLite::Database& connection, const ExportSnapshot& snapshot);

// The snapshots whose first exported day starts before `interval`'s end and whose last
// exported day starts at or after its start, newest first; equal creation times come in
// descending order of identifier text. The first unreadable snapshot throws its
// PersistenceError and nothing is given.
QList<ExportSnapshot> snapshotsTouching(SQLite::Database& connection, DateInterval interval);

} // namespace export_snapshot_tables

} // namespace marrowby
