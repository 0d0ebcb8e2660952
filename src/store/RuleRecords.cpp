#include "store/RuleRecords.h"

#include "domain/TextFormats.h"
#include "store/RecordRows.h"
#include "store/SqlValues.h"
#include "store/StoreError.h"

namespace marrowby {

namespace {

// Builds a rule's match from its stored parts; a rule with no entry in `domains` has no browser
// domain.
RuleMatch storedMatch(const QUuid& id, const QHash<QUuid, BrowserDomain>& domains,
                      const std::optional<QString>& applicationBundleIdentifier,
                      const std::optional<QString>& titleContains, const char* field) {
    const auto domain = domains.constFind(id);
    auto match = RuleMatch::make(
        applicationBundleIdentifier,
        domain == domains.constEnd() ? std::nullopt : std::optional<BrowserDomain>(*domain),
        titleContains);
    // When RuleMatch::make yields nothing, the rule is reported unreadable under `field`, so each
    // rule kind reports its own field name.
    if (!match)
        throw PersistenceError::unreadableRecord(id, QString::fromLatin1(field));
    return std::move(*match);
}

// Both rule tables open with the same columns: id, isEnabled, priority, then the match's
// applicationBundleIdentifier and titleContains. `column` and `parameter` move past them.
template <typename RuleRow>
void readRuleColumns(RuleRow& row, const SQLite::Statement& statement, int& column) {
    // This order is the order bindRuleColumns writes, and the column order both rule tables begin
    // with.
    row.id = textValue(statement.getColumn(column++));
    row.isEnabled = statement.getColumn(column++).getInt64() != 0;
    row.priority = statement.getColumn(column++).getInt64();
    row.applicationBundleIdentifier = optionalTextValue(statement.getColumn(column++));
    row.titleContains = optionalTextValue(statement.getColumn(column++));
}

template <typename RuleRow>
void bindRuleColumns(const RuleRow& row, SQLite::Statement& statement, int& parameter) {
    // `parameter` is advanced past the five shared values, so the caller binds its own values from
    // the next index; for an attribution rule that index is 6.
    bindText(statement, parameter++, row.id);
    bindBool(statement, parameter++, row.isEnabled);
    bindInt64(statement, parameter++, row.priority);
    bindText(statement, parameter++, row.applicationBundleIdentifier);
    bindText(statement, parameter++, row.titleContains);
}

} // namespace

const EntityDescription& AttributionRuleEntity::description() {
    static const EntityDescription& entity = entityNamed("AttributionRuleEntity");
    return entity;
}

AttributionRuleEntity::AttributionRuleEntity(const AttributionRule& rule)
    : id(uuidText(rule.id)), isEnabled(rule.isEnabled), priority(rule.priority),
      applicationBundleIdentifier(rule.match.applicationBundleIdentifier()),
      titleContains(rule.match.titleContains()), clientID(uuidText(rule.clientID)),
      projectID(uuidText(rule.projectID)), billableOverride(rule.billableOverride) {}

AttributionRuleEntity AttributionRuleEntity::fromRow(const SQLite::Statement& statement,
                                                     int firstColumn) {
    int column = firstColumn;
    AttributionRuleEntity row;
    // After the five shared columns come client, project and billable override, at firstColumn + 5
    // to firstColumn + 7.
    readRuleColumns(row, statement, column);
    row.clientID = textValue(statement.getColumn(column++));
    row.projectID = textValue(statement.getColumn(column++));
    row.billableOverride = optionalBoolValue(statement.getColumn(column++));
    return row;
}

void AttributionRuleEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindRuleColumns(*this, statement, parameter);
    bindText(statement, parameter++, clientID);
    bindText(statement, parameter++, projectID);
    bindBool(statement, parameter++, billableOverride);
}

AttributionRule AttributionRuleEntity::toDomain(const QHash<QUuid, BrowserDomain>& domains) const {
    // An unreadable rule identifier throws before the match is built, and the error names no rule.
    const QUuid ruleID = rowID(id);
    RuleMatch match =
        storedMatch(ruleID, domains, applicationBundleIdentifier, titleContains, "rule.match");
    // A reference that is no identifier cannot name a client or project.
    const auto client = uuidFromText(clientID);
    // Client and project are checked in that order; the first unreadable one reports its own
    // field.
    if (!client)
        throw PersistenceError::unreadableRecord(ruleID, QStringLiteral("rule.clientID"));
    const auto project = uuidFromText(projectID);
    if (!project)
        throw PersistenceError::unreadableRecord(ruleID, QStringLiteral("rule.projectID"));
    return AttributionRule{ruleID,  isEnabled, int(priority),   std::move(match),
                           *client, *project,  billableOverride};
}

const EntityDescription& ExclusionRuleEntity::description() {
    static const EntityDescription& entity = entityNamed("ExclusionRuleEntity");
    return entity;
}

ExclusionRuleEntity::ExclusionRuleEntity(const ExclusionRule& rule)
    : id(uuidText(rule.id)), isEnabled(rule.isEnabled), priority(rule.priority),
      applicationBundleIdentifier(rule.match.applicationBundleIdentifier()),
      titleContains(rule.match.titleContains()) {}

ExclusionRuleEntity ExclusionRuleEntity::fromRow(const SQLite::Statement& statement,
                                                 int firstColumn) {
    int column = firstColumn;
    ExclusionRuleEntity row;
    // An exclusion row has only the shared columns.
    readRuleColumns(row, statement, column);
    return row;
}

void ExclusionRuleEntity::bind(SQLite::Statement& statement) const {
    int parameter = 1;
    bindRuleColumns(*this, statement, parameter);
}

ExclusionRule ExclusionRuleEntity::toDomain(const QHash<QUuid, BrowserDomain>& domains) const {
    const QUuid ruleID = rowID(id);
    RuleMatch match = storedMatch(ruleID, domains, applicationBundleIdentifier, titleContains,
                                  "exclusionRule.match");
    // An exclusion rule carries only the match; no client, project or billability is read.
    return ExclusionRule{ruleID, isEnabled, int(priority), std::move(match)};
}

const EntityDescription& RuleBrowserDomainEntity::description() {
    static const EntityDescription& entity = entityNamed("RuleBrowserDomainEntity");
    return entity;
}

// The kind is stored as its raw text, so one table holds domains for both rule kinds.
RuleBrowserDomainEntity::RuleBrowserDomainEntity(const QUuid& ruleID, RuleKind kind,
                                                 const QString& host)
    : ruleID(uuidText(ruleID)), ruleKindRaw(rawValue(kind)), host(host) {}

RuleBrowserDomainEntity RuleBrowserDomainEntity::fromRow(const SQLite::Statement& statement,
                                                         int firstColumn) {
    int column = firstColumn;
    RuleBrowserDomainEntity row;
    row.ruleID = textValue(statement.getColumn(column++));
    row.ruleKindRaw = textValue(statement.getColumn(column++));
    row.host = textValue(statement.getColumn(column++));
    return row;
}

void RuleBrowserDomainEntity::bind(SQLite::Statement& statement) const {
    bindText(statement, 1, ruleID);
    bindText(statement, 2, ruleKindRaw);
    bindText(statement, 3, host);
}

std::optional<std::pair<QUuid, BrowserDomain>>
RuleBrowserDomainEntity::toDomain(RuleKind kind) const {
    // Rows of the other kind are skipped before anything is parsed, so their content never throws
    // here.
    if (ruleKindRaw != rawValue(kind))
        return std::nullopt;
    const QUuid id = rowID(ruleID);
    // A host that BrowserDomain::fromHost rejects throws with the rule's identifier and
    // "rule.browserDomain".
    auto domain = BrowserDomain::fromHost(host);
    if (!domain)
        throw PersistenceError::unreadableRecord(id, QStringLiteral("rule.browserDomain"));
    return std::pair{id, std::move(*domain)};
}

} // namespace marrowby
