#include "store/BillingTables.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreTransaction.h"

namespace marrowby {

// Jobs that capture values owning memory are named locals moved into `run`: GCC 12 destroys
// such a lambda twice when it is written inside the co_await expression.

QCoro::Task<BillingSettings> PersistentReviewStore::billingSettings() {
    auto job = [](SQLite::Database& connection) {
        return readTransaction(connection,
                               [&] { return billing_tables::readSettings(connection); });
    };
    co_return co_await m_worker.run(std::move(job));
}

QCoro::Task<void> PersistentReviewStore::saveBillingSettings(BillingSettings settings) {
    auto job = [settings](SQLite::Database& connection) {
        writeTransaction(connection, [&] { billing_tables::writeSettings(connection, settings); });
    };
    co_await m_worker.run(std::move(job));
}

QCoro::Task<QHash<QUuid, ClientBillingDefaults>> PersistentReviewStore::clientBilling() {
    auto job = [](SQLite::Database& connection) {
        return readTransaction(connection,
                               [&] { return billing_tables::readClientBilling(connection); });
    };
    co_return co_await m_worker.run(std::move(job));
}

QCoro::Task<QHash<QUuid, ProjectBillingOverrides>> PersistentReviewStore::projectBilling() {
    auto job = [](SQLite::Database& connection) {
        return readTransaction(connection,
                               [&] { return billing_tables::readProjectBilling(connection); });
    };
    co_return co_await m_worker.run(std::move(job));
}

QCoro::Task<void> PersistentReviewStore::saveClientBilling(ClientBillingDefaults defaults,
                                                           QUuid clientID) {
    auto job = [defaults, clientID](SQLite::Database& connection) {
        writeTransaction(connection, [&] {
            billing_tables::writeClientBilling(connection, clientID, defaults);
        });
    };
    co_await m_worker.run(std::move(job));
}

QCoro::Task<void> PersistentReviewStore::saveProjectBilling(ProjectBillingOverrides overrides,
                                                            QUuid projectID) {
    auto job = [overrides, projectID](SQLite::Database& connection) {
        writeTransaction(connection, [&] {
            billing_tables::writeProjectBilling(connection, projectID, overrides);
        });
    };
    co_await m_worker.run(std::move(job));
}

QCoro::Task<BillingSettings> PersistentReviewStore::seedBillingCurrency(QLocale locale) {
    const auto currency = BillingCurrency::localeDefault(locale);
    // The look-up and the save are one job in one write: a currency the user saves while the
    // seed is under way is either already stored (and kept) or saved after the seed.
    auto job = [currency](SQLite::Database& connection) {
        return writeTransaction(connection, [&] {
            if (billing_tables::hasSettingsRow(connection))
                return billing_tables::readSettings(connection);
            const BillingSettings seeded{currency, std::nullopt};
            billing_tables::writeSettings(connection, seeded);
            return seeded;
        });
    };
    co_return co_await m_worker.run(std::move(job));
}

} // namespace marrowby
