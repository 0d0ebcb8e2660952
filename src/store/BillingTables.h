#pragma once

#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ProjectBillingOverrides.h"

#include <QHash>
#include <QUuid>
#include <SQLiteCpp/Database.h>

namespace marrowby {

// The reads and writes of the billing rows, as synchronous steps on one connection. They open
// no transaction of their own: the caller runs them inside the one read or write transaction
// of its operation (a write that stores a client together with its billing does so in one save).
namespace billing_tables {

// The currency row's currency and the rounding row's default rounding. A missing row gives no
// value; an unknown rounding text gives no default rounding; an unreadable currency throws
// PersistenceError ("billingSettings.currency").
BillingSettings readSettings(SQLite::Database& connection);
// Whether the currency row exists, that is whether the settings were ever saved.
bool hasSettingsRow(SQLite::Database& connection);
// Sets the currency row's code (creating the row, also without a code) and the rounding row's
// text (creating that row only for a default rounding; an existing one is kept with no text).
void writeSettings(SQLite::Database& connection, const BillingSettings& settings);

// Every row converted and keyed by its identifier; the first unreadable row throws.
QHash<QUuid, ClientBillingDefaults> readClientBilling(SQLite::Database& connection);
QHash<QUuid, ProjectBillingOverrides> readProjectBilling(SQLite::Database& connection);

// Replaces both fields of the row, creating it when needed; values with neither a rate nor a
// rounding delete the row instead.
void writeClientBilling(SQLite::Database& connection, const QUuid& clientID,
                        const ClientBillingDefaults& defaults);
void writeProjectBilling(SQLite::Database& connection, const QUuid& projectID,
                         const ProjectBillingOverrides& overrides);

} // namespace billing_tables

} // namespace marrowby
