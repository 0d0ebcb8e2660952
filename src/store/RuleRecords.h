#pragma once

#include "domain/AttributionRule.h"
#include "domain/BrowserDomain.h"
#include "domain/ExclusionRule.h"
#include "domain/RawEnum.h"
#include "store/schema/SchemaModel.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <SQLiteCpp/Statement.h>
#include <optional>
#include <utility>

namespace marrowby {

// The kind of rule a browser-domain row belongs to.
enum class RuleKind { attribution, exclusion };
MARROWBY_RAW_TEXTS(RuleKind, "attribution", "exclusion")

// The stored rows of rules. A rule's match is split on write: the two text criteria stay on the
// rule row (stored as given), the browser domain goes to a RuleBrowserDomainEntity row keyed by
// the rule's identifier and tagged with its kind. Reads join them again and normalize the
// criteria like a match typed in the rules screen.

struct AttributionRuleEntity {
    QString id;
    bool isEnabled = true;
    qint64 priority = 0;
    std::optional<QString> applicationBundleIdentifier;
    std::optional<QString> titleContains;
    QString clientID;
    QString projectID;
    std::optional<bool> billableOverride;

    static const EntityDescription& description();

    AttributionRuleEntity() = default;
    explicit AttributionRuleEntity(const AttributionRule& rule);

    static AttributionRuleEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds every attribute in declaration order to parameters 1 to 8.
    void bind(SQLite::Statement& statement) const;

    // The rule, its match joined with the domain stored for it in `domains` (the attribution
    // kind's). Throws PersistenceError ("rule.match") when no criterion is left.
    AttributionRule toDomain(const QHash<QUuid, BrowserDomain>& domains) const;
};

struct ExclusionRuleEntity {
    QString id;
    bool isEnabled = true;
    qint64 priority = 0;
    std::optional<QString> applicationBundleIdentifier;
    std::optional<QString> titleContains;

    static const EntityDescription& description();

    ExclusionRuleEntity() = default;
    explicit ExclusionRuleEntity(const ExclusionRule& rule);

    static ExclusionRuleEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds every attribute in declaration order to parameters 1 to 5.
    void bind(SQLite::Statement& statement) const;

    // Throws PersistenceError ("exclusionRule.match") when no criterion is left.
    ExclusionRule toDomain(const QHash<QUuid, BrowserDomain>& domains) const;
};

struct RuleBrowserDomainEntity {
    QString ruleID;
    QString ruleKindRaw;
    QString host;

    static const EntityDescription& description();

    RuleBrowserDomainEntity() = default;
    RuleBrowserDomainEntity(const QUuid& ruleID, RuleKind kind, const QString& host);

    static RuleBrowserDomainEntity fromRow(const SQLite::Statement& statement, int firstColumn = 0);
    // Binds every attribute in declaration order to parameters 1 to 3.
    void bind(SQLite::Statement& statement) const;

    // The rule's identifier and domain when the row belongs to a rule of `kind` (its kind text
    // matched exactly), nothing for a row of any other kind text, which is not read further.
    // Throws PersistenceError ("rule.browserDomain") when the host forms no domain.
    std::optional<std::pair<QUuid, BrowserDomain>> toDomain(RuleKind kind) const;
};

} // namespace marrowby
