#include "store/ExportSnapshotTables.h"
#include "store/ExportStoreProblem.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreTransaction.h"

namespace marrowby {

QCoro::Task<QList<ExportSnapshot>> PersistentReviewStore::exportSnapshots(DateInterval interval) {
    auto job = [interval](SQLite::Database& connection) {
        return readTransaction(connection, [&] {
            return export_snapshot_tables::snapshotsTouching(connection, interval);
        });
    };
    co_return co_await m_worker.run(std::move(job));
}

QCoro::Task<void> PersistentReviewStore::recordExportSnapshot(ExportSnapshot snapshot) {
    // The duplicate check runs inside the write, so two recordings of one identifier can never
    // both pass it; a refusal leaves the write before anything was inserted.
    auto job = [snapshot = std::move(snapshot)](SQLite::Database& connection) {
        // Only export records change: every day's activity and review reads as before.
        auto write = [&] {
            if (export_snapshot_tables::contains(connection, snapshot.id))
                throw ExportStoreProblem::snapshotIdentityAlreadyExists(snapshot.id);
            export_snapshot_tables::insert(connection, snapshot);
        };
        writeTransaction(connection, write, WriteReach::exportHistory);
    };
    co_await m_worker.run(std::move(job));
}

} // namespace marrowby
