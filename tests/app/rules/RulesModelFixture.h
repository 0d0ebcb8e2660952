/*
 * Shared fixture for the rules model tests. It provides a persistent store over an in-memory
 * container, raw table access for injecting failures, a fixed clock, the test catalog and a fake
 * for installed application names. SetUp wires the store into the model in each role it needs and
 * saves every catalog client and project before each test. Tests then save rules and record
 * segments, and call load before they inspect the model.
 */
#pragma once

#include "engines/ReviewTestData.h"
#include "support/AwaitTask.h"
#include "support/FixedTimeSource.h"
#include "support/InMemoryStore.h"
#include "support/RawRows.h"
#include "support/SignalCount.h"

#include "rules/model/RulesModel.h"
#include "store/PersistentReviewStore.h"

#include <gtest/gtest.h>
#include <memory>

namespace marrowby::rulestest {

using namespace reviewtest;
using test::SignalCount;

// Installed applications as a test wants them.
class FakeNaming final : public InstalledApplicationNaming {
public:
    QHash<QString, QString> installed;
    std::optional<QString> displayName(const QString& bundle) const override {
        // The bundle "unknown", and any bundle not listed in installed, counts as not installed
        // and has no name.
        if (bundle == QLatin1String("unknown") || !installed.contains(bundle))
            return std::nullopt;
        return installed.value(bundle);
    }
    std::optional<QIcon> icon(const QString& bundle) const override {
        if (bundle == QLatin1String("unknown") || !installed.contains(bundle))
            return std::nullopt;
        // An installed bundle gets a null QIcon, so only its name sets it apart.
        return QIcon();
    }
};

// A rules model over the real in-memory store, on 2026-03-10 at noon in Berlin, with the
// catalog's two clients and four projects stored.
class RulesModelTest : public ::testing::Test {
protected:
    test::InMemoryStore storage;
    PersistentReviewStore store{storage.container};
    test::RawRows raw{*storage.container};
    Catalog cat;
    std::shared_ptr<test::FixedTimeSource> clock =
        std::make_shared<test::FixedTimeSource>(at(3 * 3600));
    std::shared_ptr<FakeNaming> naming = std::make_shared<FakeNaming>();
    RulesModel model{calendar()};

    void SetUp() override {
        // The same store serves both as the rule store and as the directory of clients and
        // projects.
        model.setStore(&store);
        model.setDirectory(&store);
        model.setSegmentsRepository(storage.segments.get());
        model.setTimeSource(clock);
        model.setNaming(naming);
        for (const Client& client : cat.clients)
            test::awaitTask(store.saveClient(client));
        for (const Project& project : cat.projects)
            test::awaitTask(store.saveProject(project));
    }

    void save(const QList<AttributionRule>& rules) {
        for (const AttributionRule& rule : rules)
            test::awaitTask(store.saveAttributionRule(rule));
    }
    void record(const QList<ActivitySegment>& segments) {
        test::awaitTask(storage.segments->saveSegments(segments));
    }
    void load() {
        // Loads the observed applications and then the rules, awaiting each to completion.
        test::awaitTask(model.loadObservedApplications());
        test::awaitTask(model.load());
    }
    // The stored rules in list order with their priorities.
    QList<std::pair<QUuid, int>> storedOrder() {
        QList<std::pair<QUuid, int>> order;
        // Sorted by the model's own ordering, so rules with tied priorities come out in the same
        // order as the list.
        for (const AttributionRule& rule :
             RulesModel::sortedRules(test::awaitTask(store.fetchAttributionRules())))
            order.append({rule.id, rule.priority});
        return order;
    }
};

} // namespace marrowby::rulestest
