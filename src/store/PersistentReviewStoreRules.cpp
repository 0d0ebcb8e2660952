/*
 * Stores attribution and exclusion rules in their own tables, plus at most one browser domain row
 * per rule identifier in a shared domain table, where each row records the rule's kind. Each
 * public operation runs as a job on the store worker inside a read or write transaction. Saves
 * update the rule row when its identifier is already stored and insert it otherwise, then bring
 * the domain row in line with the rule: deleted, updated or inserted. Reads load the domains of
 * the requested kind first and pass them to each rule row's conversion. Deleting a rule removes
 * its rule row and its domain row in one write.
 */
#include "store/PersistentReviewStore.h"

#include "store/ReviewStoreStatements.h"
#include "store/RuleRecords.h"
#include "store/SqlValues.h"
#include "store/StoreTransaction.h"

namespace marrowby {

using namespace review_store;

namespace {

// Looks up by identifier only, in the table named by the description; the name is quoted before it
// goes into the statement text.
bool ruleRowExists(SQLite::Database& connection, const EntityDescription& entity, const QUuid& id) {
    SQLite::Statement select(connection,
                             sql(QStringLiteral("SELECT 1 FROM %1 WHERE \"id\" = ? LIMIT 1")
                                     .arg(quotedIdentifier(entity.name))));
    bindUuid(select, 1, id);
    return select.executeStep();
}

// Touches only the rule table, so callers remove the domain row separately within the same write.
void deleteRuleRows(SQLite::Database& connection, const EntityDescription& entity,
                    const QUuid& id) {
    SQLite::Statement remove(connection, deleteFrom(entity, QStringLiteral("WHERE \"id\" = ?")));
    bindUuid(remove, 1, id);
    remove.exec();
}

} // namespace

// Keeps only the rows whose conversion for this kind yields an entry, keyed by rule identifier; a
// later row with the same identifier would replace an earlier one in the hash.
QHash<QUuid, BrowserDomain> PersistentReviewStore::ruleBrowserDomains(SQLite::Database& connection,
                                                                      RuleKind kind) {
    QHash<QUuid, BrowserDomain> domains;
    for (const auto& row : fetchAllRows<RuleBrowserDomainEntity>(connection)) {
        if (auto entry = row.toDomain(kind))
            domains.insert(entry->first, std::move(entry->second));
    }
    return domains;
}

void PersistentReviewStore::replaceRuleBrowserDomains(SQLite::Database& connection,
                                                      const std::optional<BrowserDomain>& domain,
                                                      const QUuid& ruleID, RuleKind kind) {
    SQLite::Statement select(connection, "SELECT 1 FROM \"RuleBrowserDomainEntity\" WHERE "
                                         "\"ruleID\" = ? LIMIT 1");
    bindUuid(select, 1, ruleID);
    // The existence check decides among three outcomes: no domain with a stored row deletes it, a
    // domain with a stored row updates it, and a domain without one inserts a row.
    const bool stored = select.executeStep();
    // No domain and nothing stored: nothing is written.
    if (!domain) {
        if (stored)
            deleteRuleBrowserDomains(connection, ruleID);
        return;
    }
    if (stored) {
        // Updated in place, whichever kind the row had: rule identifiers are distinct across
        // both kinds, so the row can only have been this rule's.
        SQLite::Statement update(connection, "UPDATE \"RuleBrowserDomainEntity\" SET \"host\" = ?, "
                                             "\"ruleKindRaw\" = ? WHERE \"ruleID\" = ?");
        bindText(update, 1, domain->host());
        bindText(update, 2, rawValue(kind));
        bindUuid(update, 3, ruleID);
        update.exec();
    } else {
        insertRow(connection, RuleBrowserDomainEntity(ruleID, kind, domain->host()));
    }
}

void PersistentReviewStore::deleteRuleBrowserDomains(SQLite::Database& connection,
                                                     const QUuid& ruleID) {
    SQLite::Statement remove(connection,
                             "DELETE FROM \"RuleBrowserDomainEntity\" WHERE \"ruleID\" = ?");
    bindUuid(remove, 1, ruleID);
    remove.exec();
}

QCoro::Task<QList<AttributionRule>> PersistentReviewStore::fetchAttributionRules() {
    co_return co_await m_worker.run([](SQLite::Database& connection) {
        return readTransaction(connection, [&] {
            // The domains come first, so an unreadable domain row of this kind fails the read
            // even when no rule owns it.
            const auto domains = ruleBrowserDomains(connection, RuleKind::attribution);
            QList<AttributionRule> rules;
            for (const auto& row : fetchAllRows<AttributionRuleEntity>(connection))
                rules.append(row.toDomain(domains));
            return rules;
        });
    });
}

// Writes the rule row and then its domain on the caller's connection; both callers here run it
// inside writeTransaction, so the two changes belong to one write.
void PersistentReviewStore::writeAttributionRule(SQLite::Database& connection,
                                                 const AttributionRule& rule) {
    const AttributionRuleEntity row(rule);
    if (ruleRowExists(connection, AttributionRuleEntity::description(), rule.id)) {
        // The parameters are numbered so that the identifier can be ?1 while it appears last in
        // the statement.
        SQLite::Statement update(connection,
                                 "UPDATE \"AttributionRuleEntity\" SET \"isEnabled\" = ?2, "
                                 "\"priority\" = ?3, \"applicationBundleIdentifier\" = ?4, "
                                 "\"titleContains\" = ?5, \"clientID\" = ?6, \"projectID\" = ?7, "
                                 "\"billableOverride\" = ?8 WHERE \"id\" = ?1");
        row.bind(update);
        update.exec();
    } else {
        insertRow(connection, row);
    }
    replaceRuleBrowserDomains(connection, rule.match.browserDomain(), rule.id,
                              RuleKind::attribution);
}

QCoro::Task<void> PersistentReviewStore::saveAttributionRule(AttributionRule rule) {
    // Named jobs, not temporaries inside the co_await expression: GCC 12 destroys such
    // temporaries twice when they own memory.
    auto job = [rule](SQLite::Database& connection) {
        writeTransaction(connection, [&] { writeAttributionRule(connection, rule); });
    };
    co_await m_worker.run(std::move(job));
}

// Gives each listed identifier its index as priority; with order [A, B, C], A gets 0, B 1 and C 2.
// An identifier with no stored row matches nothing and changes nothing.
QCoro::Task<void>
PersistentReviewStore::saveAttributionRuleOrder(QList<QUuid> order,
                                                std::optional<AttributionRule> added) {
    auto job = [order, added](SQLite::Database& connection) {
        writeTransaction(connection, [&] {
            SQLite::Statement update(
                connection,
                "UPDATE \"AttributionRuleEntity\" SET \"priority\" = ? WHERE \"id\" = ?");
            for (qsizetype place = 0; place < order.size(); ++place) {
                // Resetting before each bind clears the previous run so the same prepared
                // statement can run again; on the first pass it does nothing.
                update.reset();
                update.bind(1, int(place));
                bindUuid(update, 2, order[place]);
                update.exec();
            }
            if (added) {
                // The added rule takes its index in the order, or the size of the order when it is
                // absent. With order [A, B] and an added C that is not listed, C gets priority 2.
                // It is written after the updates, so this priority replaces whatever the rule
                // carried.
                AttributionRule placed = *added;
                const qsizetype place = order.indexOf(added->id);
                placed.priority = int(place >= 0 ? place : order.size());
                writeAttributionRule(connection, placed);
            }
        });
    };
    co_await m_worker.run(std::move(job));
}

// Both deletes run in one write; an identifier with no rows deletes nothing and does not fail.
QCoro::Task<void> PersistentReviewStore::deleteAttributionRule(QUuid ruleID) {
    co_await m_worker.run([ruleID](SQLite::Database& connection) {
        writeTransaction(connection, [&] {
            deleteRuleRows(connection, AttributionRuleEntity::description(), ruleID);
            deleteRuleBrowserDomains(connection, ruleID);
        });
    });
}

QCoro::Task<QList<ExclusionRule>> PersistentReviewStore::fetchExclusionRules() {
    co_return co_await m_worker.run([](SQLite::Database& connection) {
        return readTransaction(connection, [&] {
            // As with attribution rules, only this kind's domains are collected before the rules,
            // so each rule's conversion can find its own domain by identifier.
            const auto domains = ruleBrowserDomains(connection, RuleKind::exclusion);
            QList<ExclusionRule> rules;
            for (const auto& row : fetchAllRows<ExclusionRuleEntity>(connection))
                rules.append(row.toDomain(domains));
            return rules;
        });
    });
}

QCoro::Task<void> PersistentReviewStore::saveExclusionRule(ExclusionRule rule) {
    auto job = [rule](SQLite::Database& connection) {
        writeTransaction(connection, [&] {
            const ExclusionRuleEntity row(rule);
            // Follows the same update-or-insert path as writeAttributionRule, with fewer columns,
            // and runs inside this job's own write.
            if (ruleRowExists(connection, ExclusionRuleEntity::description(), rule.id)) {
                SQLite::Statement update(connection,
                                         "UPDATE \"ExclusionRuleEntity\" SET \"isEnabled\" = ?2, "
                                         "\"priority\" = ?3, \"applicationBundleIdentifier\" = ?4, "
                                         "\"titleContains\" = ?5 WHERE \"id\" = ?1");
                row.bind(update);
                update.exec();
            } else {
                insertRow(connection, row);
            }
            replaceRuleBrowserDomains(connection, rule.match.browserDomain(), rule.id,
                                      RuleKind::exclusion);
        });
    };
    co_await m_worker.run(std::move(job));
}

QCoro::Task<void> PersistentReviewStore::deleteExclusionRule(QUuid ruleID) {
    // The rule row and its domain row go together; the domain delete is needed because it lives in
    // a separate table.
    co_await m_worker.run([ruleID](SQLite::Database& connection) {
        writeTransaction(connection, [&] {
            deleteRuleRows(connection, ExclusionRuleEntity::description(), ruleID);
            deleteRuleBrowserDomains(connection, ruleID);
        });
    });
}

} // namespace marrowby
