/*
 * Tests the model that lists the applications excluded from capture. It derives the list from
 * exclusion rules that name an application bundle identifier, and it adds or removes rules through
 * a wrapper around the real store that counts calls and can fail on demand. The fixture wires the
 * model to that wrapper, to a fake naming service for display names, and to a picker callback that
 * returns `picked`. The tests cover how the list is built and sorted, failure messages, the
 * priorities given to new rules, how identifiers are trimmed and skipped, partial failures, a
 * missing store, the seeded flag, and the static removal helpers.
 */
#include "settings/model/ExcludedApplicationsModel.h"
#include "store/StoreError.h"
#include "support/FakeApplicationNaming.h"
#include "support/ReviewStoreTesting.h"

#include <QHash>
#include <gtest/gtest.h>
#include <limits>

namespace marrowby {
namespace {

using test::awaitTask;

// The rule store in front of the real one, counting calls; the n-th save or delete (1-based)
// can be made to fail, and every fetch too.
class CountingRules final : public AttributionRuleRepository {
public:
    explicit CountingRules(PersistentReviewStore& store) : m_store(store) {}

    // Each counter goes up at every call of its method, including calls that then throw.
    int fetches = 0, saves = 0, deletes = 0;
    // The 1-based number of the save or delete that throws; 0 never matches, because a counter is
    // at least 1 after its increment.
    int failingSave = 0, failingDelete = 0;
    bool fetchFails = false;
    QString failureText = QStringLiteral("The disk is full.");

    // The attribution-rule methods forward unchanged and are not counted; only the exclusion-rule
    // methods are instrumented.
    QCoro::Task<QList<AttributionRule>> fetchAttributionRules() override {
        co_return co_await m_store.fetchAttributionRules();
    }
    QCoro::Task<void> saveAttributionRule(AttributionRule rule) override {
        co_await m_store.saveAttributionRule(std::move(rule));
    }
    QCoro::Task<void> saveAttributionRuleOrder(QList<QUuid> order,
                                               std::optional<AttributionRule> added) override {
        co_await m_store.saveAttributionRuleOrder(std::move(order), std::move(added));
    }
    QCoro::Task<void> deleteAttributionRule(QUuid ruleID) override {
        co_await m_store.deleteAttributionRule(ruleID);
    }
    QCoro::Task<QList<ExclusionRule>> fetchExclusionRules() override {
        // Counted before the failure check, so failed loads raise the count too.
        ++fetches;
        if (fetchFails)
            throw StoreError(failureText);
        co_return co_await m_store.fetchExclusionRules();
    }
    QCoro::Task<void> saveExclusionRule(ExclusionRule rule) override {
        // Pre-increment compared to failingSave: with failingSave = 2 the first save goes through
        // and the second throws.
        if (++saves == failingSave)
            throw StoreError(failureText);
        co_await m_store.saveExclusionRule(std::move(rule));
    }
    QCoro::Task<void> deleteExclusionRule(QUuid ruleID) override {
        if (++deletes == failingDelete)
            throw StoreError(failureText);
        co_await m_store.deleteExclusionRule(ruleID);
    }

private:
    PersistentReviewStore& m_store;
};

class ExcludedApplicationsTest : public test::ReviewStoreTest {
protected:
    std::shared_ptr<CountingRules> rules = std::make_shared<CountingRules>(*store);
    std::shared_ptr<test::FakeApplicationNaming> naming =
        std::make_shared<test::FakeApplicationNaming>();
    // Left unconfigured here; SetUp gives it the store, naming and picker before each test.
    ExcludedApplicationsModel model;
    // What the picker returns on its next call; tests set it before add().
    QList<ExcludedApplication> picked;
    // Counts picker calls, so a test can tell whether add() asked the user at all.
    int picks = 0;

    void SetUp() override {
        model.setStore(rules);
        model.setNaming(naming);
        model.setPicker([this] {
            ++picks;
            return picked;
        });
    }

    // Writes straight to the store, past the counting wrapper, so the counters reflect only what
    // the model does. With neither bundle nor title the rule matches the example.com domain
    // instead, which gives a domain-only rule.
    ExclusionRule storeRule(std::optional<QString> bundle, int priority,
                            std::optional<QString> title = std::nullopt, bool enabled = true) {
        std::optional<BrowserDomain> domain;
        if (!bundle && !title)
            domain = BrowserDomain::fromHost(QStringLiteral("example.com"));
        ExclusionRule rule{QUuid::createUuid(), enabled, priority,
                           *RuleMatch::make(bundle, domain, title)};
        awaitTask(store->saveExclusionRule(rule));
        return rule;
    }
    // Sorted by priority so tests can index rules by the order they were given.
    QList<ExclusionRule> stored() {
        QList<ExclusionRule> all = awaitTask(store->fetchExclusionRules());
        std::sort(all.begin(), all.end(), [](const ExclusionRule& a, const ExclusionRule& b) {
            return a.priority < b.priority;
        });
        return all;
    }
    QStringList listedNames() const {
        QStringList names;
        for (const ExcludedApplication& application : model.applications())
            names << application.name;
        return names;
    }
};

TEST_F(ExcludedApplicationsTest, ListsEveryRuleNamingAnApplicationOnceByName) {
    // Only these three identifiers have display names; the others have to fall back.
    naming->installed = {{QStringLiteral("ten.desktop"), QStringLiteral("App 10")},
                         {QStringLiteral("two.desktop"), QStringLiteral("app 2")},
                         {QStringLiteral("one.desktop"), QStringLiteral("App 1")}};
    // A rule limited to a title still lists its application.
    storeRule(QStringLiteral("ten.desktop"), 0, QStringLiteral("Invoice"));
    // A disabled rule still lists its application.
    storeRule(QStringLiteral("two.desktop"), 1, std::nullopt, false);
    storeRule(QStringLiteral("one.desktop"), 2);
    storeRule(std::nullopt, 3); // a domain-only rule is not an application
    // An identifier the naming service doesn't know is listed under the identifier itself.
    storeRule(QStringLiteral("unknown"), 4);
    storeRule(QStringLiteral("gone.desktop"), 5);
    // A second rule for one.desktop: the application appears once, but both rule IDs are kept.
    const ExclusionRule first = storeRule(QStringLiteral("one.desktop"), 6, QStringLiteral("x"));

    awaitTask(model.load());

    // The expected order puts "App 1", "app 2", "App 10" in that sequence, so case is ignored and
    // runs of digits are compared by value; names that fall back to identifiers sort in the same
    // list.
    EXPECT_EQ(listedNames(), (QStringList{"App 1", "app 2", "App 10", "gone.desktop", "unknown"}));
    EXPECT_EQ(model.ruleIDs(QStringLiteral("one.desktop")).size(), 2);
    EXPECT_TRUE(model.ruleIDs(QStringLiteral("one.desktop")).contains(first.id));
    EXPECT_EQ(model.problemMessage(), std::nullopt);
}

TEST_F(ExcludedApplicationsTest, AFailedLoadKeepsTheListAndSaysWhy) {
    storeRule(QStringLiteral("one.desktop"), 0);
    awaitTask(model.load());
    rules->fetchFails = true;
    // The failed load must keep the list from the previous successful load.
    awaitTask(model.load());
    EXPECT_EQ(model.applications().size(), 1);
    EXPECT_EQ(model.problemMessage(), QStringLiteral("The disk is full."));

    // With an empty failure text the model shows its fallback sentence, the same one it uses for
    // saves.
    rules->failureText.clear();
    awaitTask(model.load());
    EXPECT_EQ(model.problemMessage(), "The excluded applications could not be saved.");

    // A load that succeeds clears the problem.
    rules->fetchFails = false;
    awaitTask(model.load());
    EXPECT_EQ(model.problemMessage(), std::nullopt);
}

// Existing priorities are 3 and 7, so new rules get 8, 9, 10 and 11. listed.desktop is skipped
// because it is already listed. The blank identifier is skipped. The 300-character identifier is
// cut to 255 characters. twice.desktop is saved twice.
TEST_F(ExcludedApplicationsTest, AddedRulesFollowTheHighestPriorityAndSkipWhatIsListed) {
    storeRule(QStringLiteral("listed.desktop"), 3);
    storeRule(std::nullopt, 7);
    awaitTask(model.load());
    const QString longID = QString(300, u'a');
    picked = {{QStringLiteral("listed.desktop"), QStringLiteral("Listed")},
              {QStringLiteral("new.desktop"), QStringLiteral("New")},
              {QStringLiteral(" \n "), QStringLiteral("Blank")},
              {longID, QStringLiteral("Long")},
              {QStringLiteral("twice.desktop"), QStringLiteral("Twice")},
              {QStringLiteral("twice.desktop"), QStringLiteral("Twice")}};

    awaitTask(model.add());

    const QList<ExclusionRule> all = stored();
    ASSERT_EQ(all.size(), 6);
    QList<int> priorities;
    QStringList ids;
    // The first two sorted rules are the ones stored above, at priorities 3 and 7; the rest were
    // added.
    for (const ExclusionRule& rule : all.mid(2)) {
        priorities << rule.priority;
        ids << *rule.match.applicationBundleIdentifier();
        EXPECT_TRUE(rule.isEnabled);
        EXPECT_EQ(rule.match.titleContains(), std::nullopt);
    }
    EXPECT_EQ(priorities, (QList<int>{8, 9, 10, 11}));
    EXPECT_EQ(ids,
              (QStringList{"new.desktop", QString(255, u'a'), "twice.desktop", "twice.desktop"}));
    // The four applications are listed, new, the long one and twice; the domain-only rule is not
    // counted, and the two twice.desktop rules share one entry.
    EXPECT_EQ(model.applications().size(), 4);
    EXPECT_EQ(model.ruleIDs(QStringLiteral("twice.desktop")).size(), 2);
}

TEST_F(ExcludedApplicationsTest, PrioritiesStartAtZeroAndStopAtTheLargest) {
    picked = {{QStringLiteral("a.desktop"), QStringLiteral("A")}};
    awaitTask(model.add());
    // With no rules at all, the first added rule gets priority 0.
    EXPECT_EQ(stored().first().priority, 0);

    // A rule at the largest int makes the next priority overflow, so the model must stop there
    // instead.
    storeRule(std::nullopt, std::numeric_limits<int>::max());
    picked = {{QStringLiteral("b.desktop"), QStringLiteral("B")},
              {QStringLiteral("c.desktop"), QStringLiteral("C")}};
    awaitTask(model.add());
    const QList<ExclusionRule> all = stored();
    ASSERT_EQ(all.size(), 4);
    // Both added rules stay at the largest int rather than wrapping to a negative value.
    for (const ExclusionRule& rule : all.mid(1))
        EXPECT_EQ(rule.priority, std::numeric_limits<int>::max());
    // Below the maximum, the next priority is an ordinary increment, even at the smallest int.
    EXPECT_EQ(ExcludedApplicationsModel::nextPriority(std::numeric_limits<int>::min()),
              std::numeric_limits<int>::min() + 1);
}

TEST_F(ExcludedApplicationsTest, NothingNewToAddSavesAndReloadsNothing) {
    storeRule(QStringLiteral("listed.desktop"), 0);
    awaitTask(model.load());
    const int fetches = rules->fetches;
    // An empty pick and a pick that holds only an already listed application.
    for (const QList<ExcludedApplication>& choice :
         {QList<ExcludedApplication>{},
          QList<ExcludedApplication>{{QStringLiteral("listed.desktop"), QStringLiteral("L")}}}) {
        picked = choice;
        awaitTask(model.add());
    }
    // Neither pick leads to a save or a reload, though the picker is still asked both times.
    EXPECT_EQ(rules->saves, 0);
    EXPECT_EQ(rules->fetches, fetches);
    EXPECT_EQ(picks, 2);
}

TEST_F(ExcludedApplicationsTest, ASaveFailureStopsAddingAndShowsAfterTheReload) {
    // a.desktop is saved, b.desktop throws, and c.desktop must never be tried.
    rules->failingSave = 2;
    picked = {{QStringLiteral("a.desktop"), QStringLiteral("A")},
              {QStringLiteral("b.desktop"), QStringLiteral("B")},
              {QStringLiteral("c.desktop"), QStringLiteral("C")}};
    awaitTask(model.add());
    EXPECT_EQ(rules->saves, 2);
    // After the failure the model reloads, so only a.desktop is listed, and the problem message
    // survives that reload.
    ASSERT_EQ(model.applications().size(), 1);
    EXPECT_EQ(model.applications().first().bundleIdentifier, QStringLiteral("a.desktop"));
    EXPECT_EQ(model.problemMessage(), QStringLiteral("The disk is full."));
}

TEST_F(ExcludedApplicationsTest, RemovingAnApplicationDeletesEveryRuleNamingIt) {
    storeRule(QStringLiteral("a.desktop"), 0);
    storeRule(QStringLiteral("a.desktop"), 1, QStringLiteral("Invoice"));
    storeRule(QStringLiteral("b.desktop"), 2);
    awaitTask(model.load());

    // Removal goes by identifier: both rules naming a.desktop go, including the one limited to a
    // title.
    awaitTask(model.remove({{QStringLiteral("a.desktop"), QStringLiteral("a.desktop")}}));

    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().match.applicationBundleIdentifier(), QStringLiteral("b.desktop"));
    EXPECT_EQ(listedNames(), QStringList{"b.desktop"});
}

TEST_F(ExcludedApplicationsTest, ADeleteFailureDoesNotStopTheOthers) {
    storeRule(QStringLiteral("a.desktop"), 0);
    storeRule(QStringLiteral("b.desktop"), 1);
    awaitTask(model.load());
    // The first delete throws; the test expects that delete to be the one for a.desktop.
    rules->failingDelete = 1;

    awaitTask(model.remove(model.applications()));

    // b.desktop is still deleted after a.desktop's failure, and the list is reloaded to show what
    // remains.
    EXPECT_EQ(listedNames(), QStringList{"a.desktop"});
    EXPECT_EQ(model.problemMessage(), QStringLiteral("The disk is full."));
}

TEST_F(ExcludedApplicationsTest, WithoutAStoreNothingHappensAndNothingIsSaid) {
    // Without a store, load, add and remove do nothing: the picker is not asked, the wrapper is
    // not called and no message appears.
    model.setStore(nullptr);
    picked = {{QStringLiteral("a.desktop"), QStringLiteral("A")}};
    awaitTask(model.load());
    awaitTask(model.add());
    awaitTask(model.remove(picked));
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(rules->fetches + rules->saves, 0);
    EXPECT_EQ(model.problemMessage(), std::nullopt);

    model.setStore(rules);
    // Once seeded, a load does not list the rule stored just below, so the list stays empty.
    model.setSeeded(true);
    storeRule(QStringLiteral("a.desktop"), 0);
    awaitTask(model.load());
    EXPECT_TRUE(model.applications().isEmpty());
}

TEST_F(ExcludedApplicationsTest, RemovalChoicesFollowTheSelection) {
    const QList<ExcludedApplication> listed{{"a", "A"}, {"b", "B"}, {"c", "C"}};
    const QSet<QString> selection{"c", "a"};
    using Model = ExcludedApplicationsModel;
    // The clicked row is in the selection, so the whole selection is removed, in list order (a
    // then c) rather than in set order.
    EXPECT_EQ(Model::removalForRow(listed, selection, "c"),
              (QList<ExcludedApplication>{{"a", "A"}, {"c", "C"}}));
    // The clicked row is outside the selection, so only that row is removed.
    EXPECT_EQ(Model::removalForRow(listed, selection, "b"),
              (QList<ExcludedApplication>{{"b", "B"}}));
    EXPECT_EQ(Model::removalForSelection(listed, {}), QList<ExcludedApplication>{});
    // The selection comes back in list order.
    EXPECT_EQ(Model::removalForSelection(listed, selection),
              (QList<ExcludedApplication>{{"a", "A"}, {"c", "C"}}));
}

} // namespace
} // namespace marrowby
