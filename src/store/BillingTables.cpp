/*
 * Runs the billing reads and writes as plain SQL statements on the caller's connection, building
 * each statement from the row type's entity description so column order matches fromRow and bind.
 * The settings are two singleton rows found by key. Each is updated in place and inserted only
 * when the update found no row. Client and project billing rows are keyed by identifier: a value
 * with neither a rate nor a rounding deletes its row, and otherwise an upsert replaces both
 * fields. Reads convert every row, so the first unreadable one throws and nothing is returned.
 */
#include "store/BillingTables.h"

#include "domain/TextFormats.h"
#include "store/BillingRecords.h"
#include "store/SqlValues.h"
#include "store/schema/SchemaSql.h"

#include <SQLiteCpp/Statement.h>

namespace marrowby::billing_tables {

namespace {

// SQLiteCpp statements take std::string; toStdString gives the UTF-8 bytes.
std::string sql(const QString& text) {
    return text.toStdString();
}

// Lists the columns in description order, so fromRow reading from column 0 sees them in
// declaration order.
QString selectAll(const EntityDescription& entity) {
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(columnList(entity), quotedIdentifier(entity.name));
}

// The singleton row of `entity` under `key`, or none.
template <typename Row>
std::optional<Row> singletonRow(SQLite::Database& connection, const QString& key) {
    const auto& entity = Row::description();
    SQLite::Statement select(connection,
                             sql(selectAll(entity) + QStringLiteral(" WHERE \"key\" = ? LIMIT 1")));
    bindText(select, 1, key);
    // No row under the key gives none. The caller treats that as settings never saved.
    if (!select.executeStep())
        return std::nullopt;
    return Row::fromRow(select);
}

// Sets `column` of the singleton row under `key`; false when there is no such row.
bool updateSingleton(SQLite::Database& connection, const EntityDescription& entity,
                     const char* column, const QString& key, const std::optional<QString>& value) {
    SQLite::Statement update(connection,
                             sql(QStringLiteral("UPDATE %1 SET %2 = ? WHERE \"key\" = ?")
                                     .arg(quotedIdentifier(entity.name),
                                          quotedIdentifier(QString::fromLatin1(column)))));
    bindText(update, 1, value);
    bindText(update, 2, key);
    // SQLite counts a matched row as changed even when its value stays the same, so an existing
    // row never leads to a second insert.
    return update.exec() > 0;
}

template <typename Row> void insertRow(SQLite::Database& connection, const Row& row) {
    // The insert's parameters come from the same description, so bind's 1-based order fills them.
    SQLite::Statement insert(connection, sql(insertStatement(Row::description())));
    row.bind(insert);
    insert.exec();
}

template <typename Row, typename Value> QHash<QUuid, Value> readAll(SQLite::Database& connection) {
    SQLite::Statement select(connection, sql(selectAll(Row::description())));
    QHash<QUuid, Value> values;
    while (select.executeStep()) {
        const Row row = Row::fromRow(select);
        Value value = row.toDomain();
        // A repeated identifier would replace the earlier entry, so the later row wins.
        values.insert(row.key(), std::move(value));
    }
    return values;
}

template <typename Row, typename Value>
void writeBilling(SQLite::Database& connection, const QUuid& id, const Value& value) {
    const auto& entity = Row::description();
    // Deleting an identifier that has no row changes nothing and is not an error.
    if (!value.hourlyRate && !value.rounding) {
        SQLite::Statement remove(connection,
                                 sql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                         .arg(quotedIdentifier(entity.name),
                                              quotedIdentifier(entity.attributes.first().name))));
        bindUuid(remove, 1, id);
        remove.exec();
        return;
    }
    // An existing row has both fields replaced, absent ones included.
    SQLite::Statement upsert(connection, sql(upsertStatement(entity)));
    // Row's constructor stores absent fields as none, so the upsert clears a field that was set
    // before.
    Row(id, value).bind(upsert);
    upsert.exec();
}

} // namespace

BillingSettings readSettings(SQLite::Database& connection) {
    BillingSettings settings;
    if (const auto row =
            singletonRow<BillingSettingsEntity>(connection, BillingSettingsEntity::singletonKey()))
        settings.currency = row->toDomain();
    if (const auto row =
            singletonRow<BillingRoundingEntity>(connection, BillingRoundingEntity::singletonKey());
        row && row->roundingRaw)
        settings.defaultRounding = fromRawValue<RoundingPolicy>(*row->roundingRaw);
    return settings;
}

bool hasSettingsRow(SQLite::Database& connection) {
    // Matches only on the key, not on the code, so a row saved without a currency still counts.
    SQLite::Statement select(connection,
                             "SELECT 1 FROM \"BillingSettingsEntity\" WHERE \"key\" = ? LIMIT 1");
    bindText(select, 1, BillingSettingsEntity::singletonKey());
    return select.executeStep();
}

void writeSettings(SQLite::Database& connection, const BillingSettings& settings) {
    const std::optional<QString> code =
        settings.currency ? std::optional<QString>(settings.currency->code()) : std::nullopt;
    // The currency row is inserted even with no code, since its existence marks the settings as
    // saved.
    if (!updateSingleton(connection, BillingSettingsEntity::description(), "currencyCode",
                         BillingSettingsEntity::singletonKey(), code))
        insertRow(connection, BillingSettingsEntity(BillingSettingsEntity::singletonKey(), code));

    const auto rounding = storedRoundingText(settings.defaultRounding);
    // Without a rounding and with no existing row, nothing is written. An existing row has its
    // text set to none.
    if (!updateSingleton(connection, BillingRoundingEntity::description(), "roundingRaw",
                         BillingRoundingEntity::singletonKey(), rounding) &&
        rounding)
        insertRow(connection,
                  BillingRoundingEntity(BillingRoundingEntity::singletonKey(), rounding));
}

QHash<QUuid, ClientBillingDefaults> readClientBilling(SQLite::Database& connection) {
    return readAll<ClientBillingEntity, ClientBillingDefaults>(connection);
}

QHash<QUuid, ProjectBillingOverrides> readProjectBilling(SQLite::Database& connection) {
    return readAll<ProjectBillingEntity, ProjectBillingOverrides>(connection);
}

void writeClientBilling(SQLite::Database& connection, const QUuid& clientID,
                        const ClientBillingDefaults& defaults) {
    // The entity type is named and the value type is deduced from `defaults`.
    writeBilling<ClientBillingEntity>(connection, clientID, defaults);
}

void writeProjectBilling(SQLite::Database& connection, const QUuid& projectID,
                         const ProjectBillingOverrides& overrides) {
    writeBilling<ProjectBillingEntity>(connection, projectID, overrides);
}

} // namespace marrowby::billing_tables
