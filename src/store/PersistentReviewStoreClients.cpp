/*
 * Reads and writes clients, their colours and projects. Reads build domain values from rows and
 * sort them by localized name, with the identifier breaking ties. Writes first test the name by
 * converting the built row to its domain form on the calling side, before any job is queued. On
 * the worker, inside one write transaction, they then update the existing row or insert the built
 * one. saveClient then brings the colour row in line with the client, and saveProject checks
 * ownership and the client's archived flag inside that same write.
 */
#include "store/PersistentReviewStore.h"

#include "domain/LocalizedStandardOrder.h"
#include "domain/TextFormats.h"
#include "store/ClientRecords.h"
#include "store/ClientStoreRefusals.h"
#include "store/ReviewStoreStatements.h"
#include "store/SqlValues.h"
#include "store/StoreTransaction.h"

#include <algorithm>

namespace marrowby {

using namespace review_store;

namespace {

// The row stored under `id` in the entity's unique `column`, if any.
template <typename Row>
std::optional<Row> rowWithKey(SQLite::Database& connection, const char* column, const QUuid& id) {
    // Matches on the unquoted column name given by the caller and decodes only the first matching
    // row.
    SQLite::Statement select(
        connection,
        selectAll(Row::description(), QStringLiteral("WHERE %1 = ? LIMIT 1")
                                          .arg(quotedIdentifier(QString::fromLatin1(column)))));
    bindUuid(select, 1, id);
    if (!select.executeStep())
        return std::nullopt;
    return Row::fromRow(select);
}

// A name that cleans to nothing would be stored, and then fail every read of its kind.
void refuseUnreadableName(const ClientEntity& row) {
    try {
        row.toDomain();
    } catch (const PersistenceError&) {
        throw UnwritableNameRefused(UnwritableNameRefused::Kind::client);
    }
}

void refuseUnreadableName(const ProjectEntity& row) {
    try {
        row.toDomain();
    } catch (const PersistenceError&) {
        throw UnwritableNameRefused(UnwritableNameRefused::Kind::project);
    }
}

} // namespace

QCoro::Task<QList<Client>> PersistentReviewStore::fetchClients() {
    co_return co_await m_worker.run([](SQLite::Database& connection) {
        return readTransaction(connection, [&] {
            // Colours are keyed by client id, so each client finds its colour with a single
            // lookup.
            QHash<QUuid, std::optional<ClientColor>> colors;
            for (const auto& row : fetchAllRows<ClientAppearanceEntity>(connection)) {
                // A row whose client identifier is unreadable belongs to no client.
                if (const auto clientID = uuidFromText(row.clientID))
                    colors.insert(*clientID, row.color());
            }
            QList<Client> clients;
            for (const auto& row : fetchAllRows<ClientEntity>(connection)) {
                Client client = row.toDomain();
                // A client with no colour row gets an empty optional from value(), which means no
                // colour.
                client.color = colors.value(client.id);
                clients.append(std::move(client));
            }
            // When two names compare equal, the identifier decides, so the order is the same from
            // one read to the next.
            std::sort(clients.begin(), clients.end(), [](const Client& a, const Client& b) {
                return localizedStandardLess(a.name, a.id, b.name, b.id);
            });
            return clients;
        });
    });
}

QCoro::Task<QList<Project>> PersistentReviewStore::fetchProjects() {
    co_return co_await m_worker.run([](SQLite::Database& connection) {
        QList<Project> projects;
        for (const auto& row : fetchAllRows<ProjectEntity>(connection))
            projects.append(row.toDomain());
        std::sort(projects.begin(), projects.end(), [](const Project& a, const Project& b) {
            return localizedStandardLess(a.name, a.id, b.name, b.id);
        });
        return projects;
    });
}

QCoro::Task<void> PersistentReviewStore::saveClient(Client client) {
    // Built and checked before the job runs, so a refused name never reaches the worker.
    const ClientEntity built(client.id, client.name, client.isArchived);
    refuseUnreadableName(built);
    auto job = [client, built](SQLite::Database& connection) {
        writeTransaction(connection, [&] {
            // An existing row keeps its other columns: only name and isArchived are overwritten.
            // The built row is used only for an insert.
            if (rowWithKey<ClientEntity>(connection, "id", client.id)) {
                SQLite::Statement update(connection, "UPDATE \"ClientEntity\" SET \"name\" = ?, "
                                                     "\"isArchived\" = ? WHERE \"id\" = ?");
                bindText(update, 1, client.name);
                bindBool(update, 2, client.isArchived);
                bindUuid(update, 3, client.id);
                update.exec();
            } else {
                insertRow(connection, built);
            }
            // Runs on both paths, inside the same transaction, so the colour row never lags the
            // client row.
            writeClientAppearance(connection, client);
        });
    };
    co_await m_worker.run(std::move(job));
}

// Four cases: a colour with a row updates it, a colour without a row inserts one, no colour with a
// row deletes it, and no colour without a row writes nothing.
void PersistentReviewStore::writeClientAppearance(SQLite::Database& connection,
                                                  const Client& client) {
    const bool stored =
        rowWithKey<ClientAppearanceEntity>(connection, "clientID", client.id).has_value();
    if (client.color) {
        if (stored) {
            SQLite::Statement update(connection, "UPDATE \"ClientAppearanceEntity\" SET "
                                                 "\"colorHex\" = ? WHERE \"clientID\" = ?");
            bindText(update, 1, client.color->hex());
            bindUuid(update, 2, client.id);
            update.exec();
        } else {
            insertRow(connection, ClientAppearanceEntity(client.id, client.color->hex()));
        }
    } else if (stored) {
        SQLite::Statement remove(connection,
                                 "DELETE FROM \"ClientAppearanceEntity\" WHERE \"clientID\" = ?");
        bindUuid(remove, 1, client.id);
        remove.exec();
    }
}

QCoro::Task<void> PersistentReviewStore::saveProject(Project project) {
    const ProjectEntity built(project);
    refuseUnreadableName(built);
    auto job = [project, built](SQLite::Database& connection) {
        // The refusals look at the store inside the write they guard, so another store object
        // cannot archive the client or take the project between the check and the write.
        writeTransaction(connection, [&] {
            const auto existing = rowWithKey<ProjectEntity>(connection, "id", project.id);
            if (existing) {
                // A stored client id that cannot be read also differs from the new one, so that
                // project is refused as well.
                if (uuidFromText(existing->clientID) != project.clientID)
                    throw ProjectOwnershipRefused();
            } else {
                // A project whose client row is missing is stored without complaint.
                const auto owner = rowWithKey<ClientEntity>(connection, "id", project.clientID);
                // Only a new project is checked against an archived client; an existing project
                // under an archived client can still be updated.
                if (owner && owner->isArchived)
                    throw ArchivedClientRefused();
            }
            if (existing) {
                // clientID is never written on update, which matches the ownership check above.
                SQLite::Statement update(connection, "UPDATE \"ProjectEntity\" SET \"name\" = ?, "
                                                     "\"defaultBillable\" = ?, \"isArchived\" = ? "
                                                     "WHERE \"id\" = ?");
                bindText(update, 1, project.name);
                bindBool(update, 2, project.defaultBillable);
                bindBool(update, 3, project.isArchived);
                bindUuid(update, 4, project.id);
                update.exec();
            } else {
                insertRow(connection, built);
            }
        });
    };
    co_await m_worker.run(std::move(job));
}

} // namespace marrowby
