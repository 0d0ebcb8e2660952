#include "store/BillingRecords.h"

#include "billing/RateText.h"
#include "domain/TextFormats.h"
#include "store/RecordRows.h"
#include "store/SqlValues.h"
#include "store/StoreError.h"

namespace marrowby {

namespace {

// A billing row has no identifier of its own to report, so each failure gets a new one.
PersistenceError unreadable(const char* field) {
    // Each call makes a fresh identifier, so two failures from the same row carry different
    // identifiers and cannot be used to match them.
    return PersistenceError::unreadableRecord(QUuid::createUuid(), QString::fromLatin1(field));
}

// The rate, then the rounding: a row bad in both reports its rate.
template <typename Value>
Value billingValue(const std::optional<QString>& hourlyRate,
                   const std::optional<QString>& roundingRaw, const char* rateField,
                   const char* roundingField) {
    // Value starts default-constructed, so a NULL column leaves its field at that default and
    // raises no error.
    Value value;
    if (hourlyRate) {
        // Text that decimalFromPlainText cannot read gives none, which is reported under rateField
        // before the rounding is looked at.
        value.hourlyRate = decimalFromPlainText(*hourlyRate);
        if (!value.hourlyRate)
            throw unreadable(rateField);
    }
    if (roundingRaw) {
        // An unknown raw text throws here. readSettings, by contrast, lets an unknown default
        // rounding quietly become none.
        value.rounding = fromRawValue<RoundingPolicy>(*roundingRaw);
        if (!value.rounding)
            throw unreadable(roundingField);
    }
    return value;
}

// Shared by both key methods; `field` names the identifier column in the error.
QUuid storedKey(const QString& text, const char* field) {
    const auto id = uuidFromText(text);
    if (!id)
        throw unreadable(field);
    return *id;
}

} // namespace

// None stays none rather than becoming empty text, so an unset rate is stored as a missing value.
std::optional<QString> storedRateText(const std::optional<Decimal>& rate) {
    if (!rate)
        return std::nullopt;
    return rate->plainText();
}

std::optional<QString> storedRoundingText(const std::optional<RoundingPolicy>& rounding) {
    if (!rounding)
        return std::nullopt;
    return rawValue(*rounding);
}

// Client rows.

const EntityDescription& ClientBillingEntity::description() {
    // The description is looked up by name only on the first call, and the reference is then kept
    // for every later call.
    static const EntityDescription& entity = entityNamed("ClientBillingEntity");
    return entity;
}

ClientBillingEntity::ClientBillingEntity(const QUuid& clientID,
                                         const ClientBillingDefaults& defaults)
    : clientID(uuidText(clientID)), hourlyRate(storedRateText(defaults.hourlyRate)),
      roundingRaw(storedRoundingText(defaults.rounding)) {}

ClientBillingEntity ClientBillingEntity::fromRow(const SQLite::Statement& statement,
                                                 int firstColumn) {
    // The column index advances after each read. For example, firstColumn 3 reads columns 3, 4 and
    // 5.
    int column = firstColumn;
    ClientBillingEntity row;
    row.clientID = textValue(statement.getColumn(column++));
    row.hourlyRate = optionalTextValue(statement.getColumn(column++));
    row.roundingRaw = optionalTextValue(statement.getColumn(column++));
    return row;
}

void ClientBillingEntity::bind(SQLite::Statement& statement) const {
    // Relies on the description listing clientID, hourlyRate and roundingRaw in this order, as the
    // generated insert and upsert statements do.
    int parameter = 1;
    bindText(statement, parameter++, clientID);
    bindText(statement, parameter++, hourlyRate);
    bindText(statement, parameter++, roundingRaw);
}

QUuid ClientBillingEntity::key() const {
    return storedKey(clientID, "clientBilling.clientID");
}

ClientBillingDefaults ClientBillingEntity::toDomain() const {
    return billingValue<ClientBillingDefaults>(hourlyRate, roundingRaw, "clientBilling.hourlyRate",
                                               "clientBilling.rounding");
}

// Project rows.

const EntityDescription& ProjectBillingEntity::description() {
    static const EntityDescription& entity = entityNamed("ProjectBillingEntity");
    return entity;
}

ProjectBillingEntity::ProjectBillingEntity(const QUuid& projectID,
                                           const ProjectBillingOverrides& overrides)
    : projectID(uuidText(projectID)), hourlyRate(storedRateText(overrides.hourlyRate)),
      roundingRaw(storedRoundingText(overrides.rounding)) {}

ProjectBillingEntity ProjectBillingEntity::fromRow(const SQLite::Statement& statement,
                                                   int firstColumn) {
    int column = firstColumn;
    ProjectBillingEntity row;
    row.projectID = textValue(statement.getColumn(column++));
    row.hourlyRate = optionalTextValue(statement.getColumn(column++));
    row.roundingRaw = optionalTextValue(statement.getColumn(column++));
    return row;
}

void ProjectBillingEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindText(statement, parameter++, projectID);
    bindText(statement, parameter++, hourlyRate);
    bindText(statement, parameter++, roundingRaw);
}

QUuid ProjectBillingEntity::key() const {
    return storedKey(projectID, "projectBilling.projectID");
}

ProjectBillingOverrides ProjectBillingEntity::toDomain() const {
    return billingValue<ProjectBillingOverrides>(
        hourlyRate, roundingRaw, "projectBilling.hourlyRate", "projectBilling.rounding");
}

// The currency row.

const QString& BillingSettingsEntity::singletonKey() {
    // Every read and write of the currency row finds it by this key.
    static const QString key = QStringLiteral("billing-settings");
    return key;
}

const EntityDescription& BillingSettingsEntity::description() {
    static const EntityDescription& entity = entityNamed("BillingSettingsEntity");
    return entity;
}

BillingSettingsEntity::BillingSettingsEntity(QString key, std::optional<QString> currencyCode)
    : key(std::move(key)), currencyCode(std::move(currencyCode)) {}

BillingSettingsEntity BillingSettingsEntity::fromRow(const SQLite::Statement& statement,
                                                     int firstColumn) {
    int column = firstColumn;
    BillingSettingsEntity row;
    // The key column is read first, matching the column order of the select.
    row.key = textValue(statement.getColumn(column++));
    row.currencyCode = optionalTextValue(statement.getColumn(column++));
    return row;
}

void BillingSettingsEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindText(statement, parameter++, key);
    bindText(statement, parameter++, currencyCode);
}

// A NULL code means the settings were saved without a currency, and it gives none without an
// error.
std::optional<BillingCurrency> BillingSettingsEntity::toDomain() const {
    if (!currencyCode)
        return std::nullopt;
    auto currency = BillingCurrency::fromText(*currencyCode);
    if (!currency)
        throw unreadable("billingSettings.currency");
    return currency;
}

// The default-rounding row.

const QString& BillingRoundingEntity::singletonKey() {
    // This key is distinct from the currency row's, so each settings row has its own fixed key.
    static const QString key = QStringLiteral("billing-rounding");
    return key;
}

const EntityDescription& BillingRoundingEntity::description() {
    static const EntityDescription& entity = entityNamed("BillingRoundingEntity");
    return entity;
}

BillingRoundingEntity::BillingRoundingEntity(QString key, std::optional<QString> roundingRaw)
    : key(std::move(key)), roundingRaw(std::move(roundingRaw)) {}

BillingRoundingEntity BillingRoundingEntity::fromRow(const SQLite::Statement& statement,
                                                     int firstColumn) {
    int column = firstColumn;
    BillingRoundingEntity row;
    row.key = textValue(statement.getColumn(column++));
    row.roundingRaw = optionalTextValue(statement.getColumn(column++));
    return row;
}

void BillingRoundingEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindText(statement, parameter++, key);
    bindText(statement, parameter++, roundingRaw);
}

} // namespace marrowby
