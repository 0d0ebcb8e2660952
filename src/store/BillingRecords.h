#pragma once

#include "billing/BillingCurrency.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ProjectBillingOverrides.h"
#include "store/schema/SchemaModel.h"

#include <QString>
#include <QUuid>
#include <SQLiteCpp/Statement.h>
#include <optional>

namespace marrowby {

// The stored rows of billing. A billing row names its client or project by identifier only, so
// it outlives a removed client or project. Rates are kept as plain decimal text ("87.5", never
// "87.50" or "87,5") and roundings as their raw texts; a missing value is NULL, never empty text.
// The two settings rows are singletons under fixed keys.

// The stored text of an optional rate or rounding, as every writer of these rows stores it.
std::optional<QString> storedRateText(const std::optional<Decimal>& rate);
std::optional<QString> storedRoundingText(const std::optional<RoundingPolicy>& rounding);

// One client's billing defaults; the row exists only while a rate or a rounding is set.
struct ClientBillingEntity {
    QString clientID;
    std::optional<QString> hourlyRate;
    std::optional<QString> roundingRaw;

    static const EntityDescription& description();

    ClientBillingEntity() = default;
    ClientBillingEntity(const QUuid& clientID, const ClientBillingDefaults& defaults);

    // Columns from `firstColumn` on, in declaration order.
    static ClientBillingEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds every attribute in declaration order to parameters 1 to 3.
    void bind(SQLite::Statement& statement) const;

    // The client identifier the defaults belong to. Throws PersistenceError
    // ("clientBilling.clientID") when the stored text is no identifier.
    QUuid key() const;
    // The rate is read before the rounding. Throws PersistenceError ("clientBilling.hourlyRate",
    // "clientBilling.rounding") carrying a new identifier, since the row has none of its own.
    ClientBillingDefaults toDomain() const;
};

// One project's overrides of its client's billing; kept like a client's defaults.
struct ProjectBillingEntity {
    QString projectID;
    std::optional<QString> hourlyRate;
    std::optional<QString> roundingRaw;

    static const EntityDescription& description();

    ProjectBillingEntity() = default;
    ProjectBillingEntity(const QUuid& projectID, const ProjectBillingOverrides& overrides);

    static ProjectBillingEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    void bind(SQLite::Statement& statement) const;

    // Throws PersistenceError ("projectBilling.projectID").
    QUuid key() const;
    // Throws PersistenceError ("projectBilling.hourlyRate", "projectBilling.rounding").
    ProjectBillingOverrides toDomain() const;
};

// The currency row of the billing settings. Its existence means the settings were saved once,
// with or without a currency.
struct BillingSettingsEntity {
    static const QString& singletonKey(); // "billing-settings"

    QString key;
    std::optional<QString> currencyCode;

    static const EntityDescription& description();

    BillingSettingsEntity() = default;
    BillingSettingsEntity(QString key, std::optional<QString> currencyCode);

    static BillingSettingsEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    void bind(SQLite::Statement& statement) const;

    // The stored currency, or none. Throws PersistenceError ("billingSettings.currency") for a
    // code that is not three ASCII letters once trimmed; the ISO list is not consulted.
    std::optional<BillingCurrency> toDomain() const;
};

// The default-rounding row of the billing settings. It has no conversion of its own: the
// settings read treats an unknown text as no default rounding.
struct BillingRoundingEntity {
    static const QString& singletonKey(); // "billing-rounding"

    QString key;
    std::optional<QString> roundingRaw;

    static const EntityDescription& description();

    BillingRoundingEntity() = default;
    BillingRoundingEntity(QString key, std::optional<QString> roundingRaw);

    static BillingRoundingEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    void bind(SQLite::Statement& statement) const;
};

} // namespace marrowby
