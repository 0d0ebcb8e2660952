/*
 * Tests how the store keeps attribution and exclusion rules, each kind in its own table, with an
 * optional browser domain stored in a shared domain table. A domain row names its rule by
 * identifier and by a kind text. Helpers build rules with valid matches and fixed priorities,
 * while raw inserts plant rows the store would not write, to check how reads normalize, join and
 * refuse them. Other tests follow a rule's domain row through its life and show that a failed
 * write leaves rule and domain together. They also cover the save that renumbers rule priorities.
 */
#include "support/ReviewStoreTesting.h"

#include "domain/TextFormats.h"

#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

std::optional<BrowserDomain> domain(const char* host) {
    return BrowserDomain::fromHost(QString::fromLatin1(host));
}

// Dereferences make's result, so callers pass only criteria that make accepts.
RuleMatch match(std::optional<QString> bundle, std::optional<BrowserDomain> browser,
                std::optional<QString> title = std::nullopt) {
    return *RuleMatch::make(bundle, browser, title);
}

// Enabled, priority 5, a fresh client and project, and the last flag set; callers vary only the
// match and the identifier.
AttributionRule attribution(RuleMatch m, QUuid id = QUuid::createUuid()) {
    return AttributionRule{id,  true, 5, std::move(m), QUuid::createUuid(), QUuid::createUuid(),
                           true};
}

// Enabled with priority 3; only the match and the identifier vary between callers.
ExclusionRule exclusion(RuleMatch m, QUuid id = QUuid::createUuid()) {
    return ExclusionRule{id, true, 3, std::move(m)};
}

class ReviewStoreRules : public ReviewStoreTest {
protected:
    QList<AttributionRule> attributionRules() { return awaitTask(store->fetchAttributionRules()); }
    QList<ExclusionRule> exclusionRules() { return awaitTask(store->fetchExclusionRules()); }
    void save(const AttributionRule& rule) { awaitTask(store->saveAttributionRule(rule)); }
    void save(const ExclusionRule& rule) { awaitTask(store->saveExclusionRule(rule)); }

    QList<QVariantMap> domainRows() { return raw.rows(QStringLiteral("RuleBrowserDomainEntity")); }
    // Reads the rowid of the first domain row, so it identifies a row only while the table holds
    // one.
    qint64 domainRowid() {
        return raw.connection().execAndGet("SELECT rowid FROM RuleBrowserDomainEntity").getInt64();
    }
    // Plants a rule row with no bundle and no domain; with a null title the row has no criterion
    // at all.
    void insertRuleRow(const QString& table, const QUuid& id, std::optional<QString> title) {
        QVariantMap row{{QStringLiteral("id"), uuidText(id)},
                        {QStringLiteral("isEnabled"), true},
                        {QStringLiteral("priority"), 1},
                        {QStringLiteral("titleContains"), title ? QVariant(*title) : QVariant()}};
        // Attribution rows also need a client and a project, so fresh ones are added.
        if (table == QStringLiteral("AttributionRuleEntity")) {
            row.insert(QStringLiteral("clientID"), uuidText(QUuid::createUuid()));
            row.insert(QStringLiteral("projectID"), uuidText(QUuid::createUuid()));
        }
        raw.insert(table, row);
    }
    // The kind text is stored exactly as given, so tests can plant kinds the store never writes.
    void insertDomainRow(const QUuid& ruleID, const QString& kind, const QString& host) {
        raw.insert(QStringLiteral("RuleBrowserDomainEntity"),
                   {{QStringLiteral("ruleID"), uuidText(ruleID)},
                    {QStringLiteral("ruleKindRaw"), kind},
                    {QStringLiteral("host"), host}});
    }
};

} // namespace

TEST_F(ReviewStoreRules, AnEmptyStoreHasNoRules) {
    EXPECT_TRUE(attributionRules().isEmpty());
    EXPECT_TRUE(exclusionRules().isEmpty());
}

TEST_F(ReviewStoreRules, ABrowserDomainLivesInItsOwnRowThroughTheRulesLife) {
    AttributionRule rule = attribution(match(QStringLiteral("org.mozilla.firefox"),
                                             domain("example.com"), QStringLiteral("Plan")));
    save(rule);
    EXPECT_EQ(attributionRules(), QList<AttributionRule>{rule});
    auto rows = domainRows();
    ASSERT_EQ(rows.size(), 1);
    // The domain row stores the rule's kind as lower-case text beside the host.
    EXPECT_EQ(rows[0].value(QStringLiteral("ruleKindRaw")), QStringLiteral("attribution"));
    EXPECT_EQ(rows[0].value(QStringLiteral("host")), QStringLiteral("example.com"));
    // rowid names the physical row, so comparing it after the next save tells an in-place update
    // apart from a delete and insert.
    const qint64 rowid = domainRowid();

    // Another domain updates the row in place.
    rule.match = match(QStringLiteral("org.mozilla.firefox"), domain("example.org"));
    save(rule);
    EXPECT_EQ(domainRowid(), rowid);
    EXPECT_EQ(attributionRules(), QList<AttributionRule>{rule});

    // No domain removes it; a domain again brings a new row.
    rule.match = match(QStringLiteral("org.mozilla.firefox"), std::nullopt);
    save(rule);
    EXPECT_TRUE(domainRows().isEmpty());
    EXPECT_EQ(attributionRules(), QList<AttributionRule>{rule});
    // With the bundle gone too, the domain alone now carries the match.
    rule.match = match(std::nullopt, domain("example.net"));
    save(rule);
    EXPECT_EQ(domainRows().size(), 1);
    EXPECT_EQ(attributionRules(), QList<AttributionRule>{rule});

    // Deleting the rule takes its domain row with it.
    awaitTask(store->deleteAttributionRule(rule.id));
    EXPECT_TRUE(attributionRules().isEmpty());
    EXPECT_TRUE(domainRows().isEmpty());
}

TEST_F(ReviewStoreRules, SavingAKnownRuleRewritesEveryAttributeOfItsOneRow) {
    AttributionRule rule = attribution(match(QStringLiteral("a.b"), std::nullopt));
    save(rule);
    rule.isEnabled = false;
    rule.priority = -4;
    rule.match = match(std::nullopt, std::nullopt, QStringLiteral("Budget"));
    rule.clientID = QUuid::createUuid();
    rule.projectID = QUuid::createUuid();
    // Clearing the billable override must reach the stored row as well.
    rule.billableOverride.reset();
    save(rule);
    // Every field changed, yet one row remains: the save updated the row by identifier instead of
    // inserting another.
    EXPECT_EQ(raw.count(QStringLiteral("AttributionRuleEntity")), 1);
    EXPECT_EQ(attributionRules(), QList<AttributionRule>{rule});

    ExclusionRule excluded = exclusion(match(QStringLiteral("c.d"), std::nullopt));
    save(excluded);
    excluded.isEnabled = false;
    excluded.priority = 9;
    excluded.match = match(std::nullopt, std::nullopt, QStringLiteral("Private"));
    save(excluded);
    EXPECT_EQ(raw.count(QStringLiteral("ExclusionRuleEntity")), 1);
    EXPECT_EQ(exclusionRules(), QList<ExclusionRule>{excluded});
}

TEST_F(ReviewStoreRules, AnExclusionRuleTakesOverADomainRowLeftUnderItsIdentifier) {
    const QUuid id = QUuid::createUuid();
    insertDomainRow(id, QStringLiteral("attribution"), QStringLiteral("old.example"));
    // The leftover attribution row is taken over: its kind becomes exclusion and its host
    // new.example, still one row.
    save(exclusion(match(std::nullopt, domain("new.example")), id));
    auto rows = domainRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("ruleKindRaw")), QStringLiteral("exclusion"));
    EXPECT_EQ(rows[0].value(QStringLiteral("host")), QStringLiteral("new.example"));

    const QUuid other = QUuid::createUuid();
    insertDomainRow(other, QStringLiteral("attribution"), QStringLiteral("old.example"));
    // Saving without a domain removes the leftover row under that identifier, leaving only the
    // first rule's row.
    save(exclusion(match(QStringLiteral("x.y"), std::nullopt), other));
    EXPECT_EQ(domainRows().size(), 1);

    // Deleting removes a domain row of any kind, and deleting nothing is fine.
    awaitTask(store->deleteExclusionRule(id));
    EXPECT_TRUE(domainRows().isEmpty());
    awaitTask(store->deleteExclusionRule(QUuid::createUuid()));
    awaitTask(store->deleteAttributionRule(QUuid::createUuid()));
}

TEST_F(ReviewStoreRules, StoredCriteriaAreNormalizedOnReadAndJoinedWithTheirKindsDomain) {
    const QUuid titled = QUuid::createUuid();
    const QUuid domainOnly = QUuid::createUuid();
    const QUuid otherKind = QUuid::createUuid();
    // Outer spaces are trimmed and the inner run of spaces and a tab becomes one space, so the
    // title reads back as "Q3 plan".
    insertRuleRow(QStringLiteral("AttributionRuleEntity"), titled, QStringLiteral("  Q3 \t plan "));
    insertRuleRow(QStringLiteral("AttributionRuleEntity"), domainOnly, std::nullopt);
    // The mixed-case host reads back in lower case.
    insertDomainRow(domainOnly, QStringLiteral("attribution"), QStringLiteral("Example.COM"));
    insertRuleRow(QStringLiteral("AttributionRuleEntity"), otherKind, QStringLiteral("x"));
    // otherKind's domain row has the exclusion kind, so its attribution rule reads back with its
    // title alone.
    insertDomainRow(otherKind, QStringLiteral("exclusion"), QStringLiteral("other.example"));
    // Kind texts are matched exactly: this row belongs to neither kind.
    insertDomainRow(titled, QStringLiteral("Attribution"), QStringLiteral("case.example"));

    QHash<QUuid, std::optional<RuleMatch>> matches;
    for (const auto& rule : attributionRules())
        matches.insert(rule.id, rule.match);
    // The mis-cased row under titled neither joins that rule nor fails the read.
    ASSERT_EQ(matches.size(), 3);
    EXPECT_EQ(matches.value(titled), match(std::nullopt, std::nullopt, QStringLiteral("Q3 plan")));
    EXPECT_EQ(matches.value(domainOnly), match(std::nullopt, domain("example.com")));
    EXPECT_EQ(matches.value(otherKind), match(std::nullopt, std::nullopt, QStringLiteral("x")));
    // The exclusion-kind domain row has no exclusion rule of its own and yields none.
    EXPECT_TRUE(exclusionRules().isEmpty());
}

TEST_F(ReviewStoreRules, UnreadableRowsFailTheWholeReadOfTheirKind) {
    save(attribution(match(QStringLiteral("fine"), std::nullopt)));
    save(exclusion(match(QStringLiteral("fine"), std::nullopt)));
    const QUuid blank = QUuid::createUuid();
    // A title of only whitespace leaves the rule with no criterion, failing the whole read with
    // the rule's identifier.
    insertRuleRow(QStringLiteral("AttributionRuleEntity"), blank, QStringLiteral(" \t "));
    EXPECT_EQ(errorOf<PersistenceError>([&] { attributionRules(); }),
              PersistenceError::unreadableRecord(blank, QStringLiteral("rule.match")));
    raw.execute(
        QStringLiteral("DELETE FROM AttributionRuleEntity WHERE id = '%1'").arg(uuidText(blank)));

    insertRuleRow(QStringLiteral("ExclusionRuleEntity"), blank, std::nullopt);
    // The field text differs by kind: "rule.match" for attribution, "exclusionRule.match" for
    // exclusion.
    EXPECT_EQ(errorOf<PersistenceError>([&] { exclusionRules(); }),
              PersistenceError::unreadableRecord(blank, QStringLiteral("exclusionRule.match")));
    raw.execute(
        QStringLiteral("DELETE FROM ExclusionRuleEntity WHERE id = '%1'").arg(uuidText(blank)));

    // A malformed domain of one kind fails that kind's read even without a rule.
    const QUuid orphan = QUuid::createUuid();
    // A host containing a space is malformed; the error names the identifier that the domain row
    // points at.
    insertDomainRow(orphan, QStringLiteral("attribution"), QStringLiteral("exa mple.com"));
    EXPECT_EQ(errorOf<PersistenceError>([&] { attributionRules(); }),
              PersistenceError::unreadableRecord(orphan, QStringLiteral("rule.browserDomain")));
    // The bad row has the attribution kind, so the exclusion read still returns the one saved
    // rule.
    EXPECT_EQ(exclusionRules().size(), 1);
}

TEST_F(ReviewStoreRules, AFailedSaveOrDeleteKeepsTheRuleAndItsDomainTogether) {
    const AttributionRule rule = attribution(match(std::nullopt, domain("example.com")));
    // Refusing domain writes fails the save at its domain row, and no rule row is left behind.
    refuseWrites(QStringLiteral("RuleBrowserDomainEntity"));
    EXPECT_THROW(save(rule), DatabaseError);
    allowWrites(QStringLiteral("RuleBrowserDomainEntity"));
    EXPECT_EQ(raw.count(QStringLiteral("AttributionRuleEntity")), 0);

    save(rule);
    // Refusing only deletes on the domain table fails the rule delete, and the rule comes back
    // with its domain.
    refuseWrites(QStringLiteral("RuleBrowserDomainEntity"), QStringLiteral("DELETE"));
    EXPECT_THROW(awaitTask(store->deleteAttributionRule(rule.id)), DatabaseError);
    allowWrites(QStringLiteral("RuleBrowserDomainEntity"), QStringLiteral("DELETE"));
    EXPECT_EQ(attributionRules(), QList<AttributionRule>{rule});
}

namespace {

// Keys priorities by identifier so comparisons ignore the order the read returns rules in.
QHash<QUuid, int> prioritiesByID(const QList<AttributionRule>& rules) {
    QHash<QUuid, int> priorities;
    for (const AttributionRule& rule : rules)
        priorities.insert(rule.id, rule.priority);
    return priorities;
}

} // namespace

TEST_F(ReviewStoreRules, RuleOrderWritesPositionsAndInsertsTheAddedRuleInOneSave) {
    AttributionRule first = attribution(match(QStringLiteral("org.example.a"), std::nullopt));
    AttributionRule second = attribution(match(QStringLiteral("org.example.b"), std::nullopt));
    first.priority = 7;
    second.priority = 7;
    second.isEnabled = false;
    save(first);
    save(second);
    AttributionRule added = attribution(match(std::nullopt, domain("example.com")));
    // The added rule's own priority of -40 is overwritten by its position in the list.
    added.priority = -40;
    const QUuid deletedMeanwhile = QUuid::createUuid();

    // Priorities become list positions: added 0, second 1, first 3; the unknown identifier at
    // position 2 leaves a gap.
    awaitTask(
        store->saveAttributionRuleOrder({added.id, second.id, deletedMeanwhile, first.id}, added));

    const auto rules = attributionRules();
    EXPECT_EQ(rules.size(), 3); // the unknown identifier brings nothing back
    EXPECT_EQ(prioritiesByID(rules),
              (QHash<QUuid, int>{{added.id, 0}, {second.id, 1}, {first.id, 3}}));
    for (const AttributionRule& rule : rules) {
        if (rule.id == second.id) {
            EXPECT_FALSE(rule.isEnabled); // only the priority changes
        }
        // The added rule is stored whole, its domain included, in the same save.
        if (rule.id == added.id) {
            EXPECT_EQ(rule.match, added.match);
        }
    }
}

TEST_F(ReviewStoreRules, FailedRuleOrderLeavesEveryPriorityAsItWas) {
    AttributionRule first = attribution(match(QStringLiteral("org.example.a"), std::nullopt));
    AttributionRule second = attribution(match(QStringLiteral("org.example.b"), std::nullopt));
    first.priority = 3;
    second.priority = 4;
    save(first);
    save(second);
    // The domain row of the added rule fails after both priorities were rewritten.
    refuseWrites(QStringLiteral("RuleBrowserDomainEntity"));
    const AttributionRule added = attribution(match(std::nullopt, domain("example.com")));

    // The refused domain write throws a StoreError.
    EXPECT_THROW(awaitTask(store->saveAttributionRuleOrder({second.id, first.id, added.id}, added)),
                 StoreError);

    // The two priorities are unchanged, and with only two entries the added rule was not stored
    // either.
    EXPECT_EQ(prioritiesByID(attributionRules()),
              (QHash<QUuid, int>{{first.id, 3}, {second.id, 4}}));
}
