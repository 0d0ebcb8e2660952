/*
 * Counts, for every client and every project, how many stored records name it, and refuses a
 * deletion while any such count is nonzero. census first maps each project to its owning client,
 * then CensusBuilder walks four tables and adds a per-table unit count to each client a row
 * reaches, directly or through its project's owner, and to the project it names. referenceCensus
 * and clientReferences take the census inside a read transaction. deleteClient and deleteProject
 * take it inside the same write transaction that deletes, and they throw ClientDeletionRefused,
 * with the stored name, before any row changes.
 */
#include "store/PersistentReviewStore.h"

#include "domain/TextFormats.h"
#include "store/ClientRecords.h"
#include "store/ClientStoreRefusals.h"
#include "store/ReviewStoreStatements.h"
#include "store/SqlValues.h"
#include "store/StoreTransaction.h"

#include <QSet>

namespace marrowby {

using namespace review_store;

namespace {

// Adds field by field, so the unit counts of each record build up into a client's or a project's
// total.
ClientReferences& operator+=(ClientReferences& total, const ClientReferences& counts) {
    total.corrections += counts.corrections;
    total.reviewedItems += counts.reviewedItems;
    total.rules += counts.rules;
    total.exports += counts.exports;
    return total;
}

// The total of the four counts, returned as long long; a deletion goes ahead only when this is
// zero.
long long sum(const ClientReferences& references) {
    return references.corrections + references.reviewedItems + references.rules +
           references.exports;
}

// A null column gives nothing, and so does text that uuidFromText cannot read, so such a row names
// no client or project.
std::optional<QUuid> optionalUuid(const SQLite::Column& column) {
    const auto text = optionalTextValue(column);
    return text ? uuidFromText(*text) : std::nullopt;
}

// Owns the project-to-owner map and the census being filled; call take once, after every
// recordRows call.
class CensusBuilder {
public:
    explicit CensusBuilder(QHash<QUuid, QUuid> projectOwners)
        : m_projectOwners(std::move(projectOwners)) {}

    // One stored record naming `clientID` and `projectID` (either may be absent). It counts
    // once for each distinct client it reaches, directly or through its project's owner, and
    // once for its project, whether or not that project still exists.
    void record(const ClientReferences& counts, const std::optional<QUuid>& clientID,
                const std::optional<QUuid>& projectID) {
        // The set counts a record once per client. A review naming client A and project P owned by
        // A adds 1 to A, not 2; if P is owned by B, A and B each get 1.
        QSet<QUuid> clients;
        if (clientID)
            clients.insert(*clientID);
        if (projectID) {
            const auto owner = m_projectOwners.constFind(*projectID);
            // A project missing from the map, because its row is gone or its identifiers could not
            // be read, reaches no client, but it is still counted under byProject.
            if (owner != m_projectOwners.constEnd())
                clients.insert(*owner);
        }
        for (const QUuid& client : std::as_const(clients))
            m_census.byClient[client] += counts;
        if (projectID)
            m_census.byProject[*projectID] += counts;
    }

    // Each row of `query` names a client in column 0 and a project in column 1.
    void recordRows(SQLite::Database& connection, const char* query,
                    const ClientReferences& counts) {
        // The query is plain text with no bound values, so it has to select the client column
        // first and the project column second.
        SQLite::Statement select(connection, query);
        while (select.executeStep())
            record(counts, optionalUuid(select.getColumn(0)), optionalUuid(select.getColumn(1)));
    }

    // Moves the census out and leaves the builder's copy empty.
    ClientReferenceCensus take() { return std::move(m_census); }

private:
    QHash<QUuid, QUuid> m_projectOwners;
    ClientReferenceCensus m_census;
};

// Returns the name exactly as stored, not cleaned, from the quoted table. It gives nothing when no
// row has the id, so the caller falls back to a generic label.
std::optional<QString> storedName(SQLite::Database& connection, const char* table,
                                  const QUuid& id) {
    SQLite::Statement select(connection,
                             sql(QStringLiteral("SELECT \"name\" FROM %1 WHERE "
                                                "\"id\" = ? LIMIT 1")
                                     .arg(quotedIdentifier(QString::fromLatin1(table)))));
    bindUuid(select, 1, id);
    if (!select.executeStep())
        return std::nullopt;
    return textValue(select.getColumn(0));
}

} // namespace

// Runs six selects in turn on the caller's connection. It opens no transaction of its own, so a
// consistent count depends on the caller's transaction.
ClientReferenceCensus PersistentReviewStore::census(SQLite::Database& connection) {
    QHash<QUuid, QUuid> projectOwners;
    {
        SQLite::Statement select(connection, "SELECT \"id\", \"clientID\" FROM \"ProjectEntity\"");
        while (select.executeStep()) {
            const auto project = optionalUuid(select.getColumn(0));
            const auto client = optionalUuid(select.getColumn(1));
            // A project row whose id or client could not be read is left out of the map, so its
            // records reach no client.
            if (project && client)
                projectOwners.insert(*project, *client);
        }
    }
    CensusBuilder builder(std::move(projectOwners));
    // Each table adds to its own field: segment reviews to corrections, reviewed items to
    // reviewedItems, rules to rules, export snapshots to exports.
    builder.recordRows(connection,
                       "SELECT \"assignedClientID\", \"assignedProjectID\" FROM "
                       "\"SegmentReviewEntity\"",
                       ClientReferences{1, 0, 0, 0});
    builder.recordRows(connection,
                       "SELECT \"clientID\", \"projectID\" FROM \"ReviewedWorkItemEntity\"",
                       ClientReferences{0, 1, 0, 0});
    // Disabled rules count like enabled ones: enabling one again would need its target.
    builder.recordRows(connection,
                       "SELECT \"clientID\", \"projectID\" FROM \"AttributionRuleEntity\"",
                       ClientReferences{0, 0, 1, 0});
    // Export lines carry names, not identifiers; only a snapshot's filters name targets.
    builder.recordRows(connection,
                       "SELECT \"clientFilterID\", \"projectFilterID\" FROM "
                       "\"ExportSnapshotEntity\"",
                       ClientReferences{0, 0, 0, 1});
    return builder.take();
}

// The whole census is taken inside one read transaction.
QCoro::Task<ClientReferenceCensus> PersistentReviewStore::referenceCensus() {
    co_return co_await m_worker.run([](SQLite::Database& connection) {
        return readTransaction(connection, [&] { return census(connection); });
    });
}

QCoro::Task<ClientReferences> PersistentReviewStore::clientReferences(QUuid clientID) {
    co_return co_await m_worker.run([clientID](SQLite::Database& connection) {
        // Builds the full census and keeps only this client's entry.
        return readTransaction(connection, [&] { return census(connection).client(clientID); });
    });
}

QCoro::Task<void> PersistentReviewStore::deleteClient(QUuid clientID) {
    // The count runs inside the write it guards: with the write lock held, no other store
    // object can add a reference between the count and the deletion.
    co_await m_worker.run([clientID](SQLite::Database& connection) {
        writeTransaction(connection, [&] {
            const ClientReferences references = census(connection).client(clientID);
            // Any nonzero count throws before the first DELETE, so the refusal leaves every table
            // as it was.
            if (sum(references) != 0) {
                throw ClientDeletionRefused(references,
                                            storedName(connection, "ClientEntity", clientID)
                                                .value_or(QStringLiteral("That client")));
            }
            // The client's billing rows stay where they are.
            for (const char* statement :
                 {"DELETE FROM \"ClientEntity\" WHERE \"id\" = ?",
                  "DELETE FROM \"ProjectEntity\" WHERE \"clientID\" = ?",
                  "DELETE FROM \"ClientAppearanceEntity\" WHERE \"clientID\" = ?"}) {
                // Projects are removed here without their own check. Each project the map knows
                // passes its records on to its owner, so a referenced project already makes the
                // client's sum nonzero.
                SQLite::Statement remove(connection, statement);
                bindUuid(remove, 1, clientID);
                remove.exec();
            }
        });
    });
}

QCoro::Task<void> PersistentReviewStore::deleteProject(QUuid projectID) {
    co_await m_worker.run([projectID](SQLite::Database& connection) {
        writeTransaction(connection, [&] {
            // Counts records that name the project even when its row no longer exists.
            const ClientReferences references = census(connection).project(projectID);
            if (sum(references) != 0) {
                throw ClientDeletionRefused(references,
                                            storedName(connection, "ProjectEntity", projectID)
                                                .value_or(QStringLiteral("That project")));
            }
            // Only the project row is removed; its client and billing rows are left in place.
            SQLite::Statement remove(connection, "DELETE FROM \"ProjectEntity\" WHERE \"id\" = ?");
            bindUuid(remove, 1, projectID);
            remove.exec();
        });
    });
}

} // namespace marrowby
