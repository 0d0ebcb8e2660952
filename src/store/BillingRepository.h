#pragma once

#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ExportSnapshot.h"
#include "billing/ProjectBillingOverrides.h"
#include "domain/DateInterval.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QUuid>

namespace marrowby {

// Billing settings, client and project billing, and the export history. Every operation is
// asynchronous and may fail with a StoreError; reading a row that cannot be turned back into
// its value fails with PersistenceError.
class BillingRepository {
public:
    virtual ~BillingRepository() = default;

    // No currency and no default rounding until the settings are saved.
    virtual QCoro::Task<BillingSettings> billingSettings() = 0;
    virtual QCoro::Task<void> saveBillingSettings(BillingSettings settings) = 0;
    // Every stored client's defaults by client identifier (clients since removed included).
    virtual QCoro::Task<QHash<QUuid, ClientBillingDefaults>> clientBilling() = 0;
    virtual QCoro::Task<QHash<QUuid, ProjectBillingOverrides>> projectBilling() = 0;
    // Replaces both fields of the client's defaults; defaults with neither a rate nor a
    // rounding remove them.
    virtual QCoro::Task<void> saveClientBilling(ClientBillingDefaults defaults, QUuid clientID) = 0;
    virtual QCoro::Task<void> saveProjectBilling(ProjectBillingOverrides overrides,
                                                 QUuid projectID) = 0;
    // The recorded snapshots whose exported days touch `interval` (first day starting before its
    // end, last day starting at or after its start), newest first, equal times by identifier
    // text descending.
    virtual QCoro::Task<QList<ExportSnapshot>> exportSnapshots(DateInterval interval) = 0;
    // Records the snapshot with its lines and day revisions in one save. Throws
    // ExportStoreProblem when its identifier is recorded already; nothing is changed then.
    virtual QCoro::Task<void> recordExportSnapshot(ExportSnapshot snapshot) = 0;
    // When the settings were never saved, saves them with the locale's currency (none when the
    // locale has no known one) and no default rounding; otherwise changes nothing. Gives the
    // settings now stored.
    virtual QCoro::Task<BillingSettings> seedBillingCurrency(QLocale locale) = 0;
};

} // namespace marrowby
