#include "store/PersistentReviewStore.h"

#include "store/BillingRecords.h"
#include "store/ClientRecords.h"
#include "store/ReviewStoreStatements.h"
#include "store/StoreError.h"
#include "store/StoreTransaction.h"

namespace marrowby {

using namespace review_store;

namespace {

// The rows to insert, each built from its value as read back through its record, so the names
// are stored cleaned. Throws FirstWorkContextProblem at the first value that would not read
// back.
struct FirstWorkRows {
    ClientEntity client;
    ProjectEntity project;
    std::optional<ClientBillingEntity> billing;
};

FirstWorkRows checkedRows(const FirstWorkContext& context) {
    Client client;
    try {
        client = ClientEntity(context.client.id, context.client.name, context.client.isArchived)
                     .toDomain();
    } catch (const PersistenceError&) {
        throw FirstWorkContextProblem::unwritableValue(QStringLiteral("client name"));
    }
    if (context.project.clientID != context.client.id)
        throw FirstWorkContextProblem::projectNotOwnedByNewClient();
    Project project;
    try {
        project = ProjectEntity(context.project).toDomain();
    } catch (const PersistenceError&) {
        throw FirstWorkContextProblem::unwritableValue(QStringLiteral("project name"));
    }

    std::optional<ClientBillingEntity> billing;
    if (context.clientBilling &&
        (context.clientBilling->hourlyRate || context.clientBilling->rounding)) {
        billing = ClientBillingEntity(client.id, *context.clientBilling);
        try {
            billing->toDomain();
        } catch (const PersistenceError&) {
            throw FirstWorkContextProblem::unwritableValue(QStringLiteral("hourly rate"));
        }
    }
    // The client's colour is not part of what the first run stores.
    return FirstWorkRows{ClientEntity(client.id, client.name, client.isArchived),
                         ProjectEntity(project), std::move(billing)};
}

} // namespace

QCoro::Task<void> PersistentReviewStore::createFirstWorkContext(FirstWorkContext context) {
    FirstWorkRows rows = checkedRows(context);
    auto job = [rows = std::move(rows)](SQLite::Database& connection) {
        writeTransaction(connection, [&] {
            insertRow(connection, rows.client);
            insertRow(connection, rows.project);
            if (rows.billing)
                insertRow(connection, *rows.billing);
        });
    };
    co_await m_worker.run(std::move(job));
}

} // namespace marrowby
