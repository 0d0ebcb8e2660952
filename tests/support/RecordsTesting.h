#pragma once

#include "domain/Decimal.h"
#include "engines/export/ExportTestData.h"
#include "records/model/RecordsModel.h"
#include "review/engine/StoredDayReading.h"
#include "store/PersistentReviewStore.h"
#include "support/AwaitTask.h"
#include "support/FixedTimeSource.h"
#include "support/InMemoryStore.h"

#include <gtest/gtest.h>
#include <memory>

namespace marrowby::test {

// A shared pointer to an object the test owns: the records model takes its stores as shared
// pointers, the fixtures keep them as members.
template <typename T> std::shared_ptr<T> unowned(T& object) {
    return std::shared_ptr<T>(&object, [](T*) {});
}

// The records model over the real in-memory store, in Europe/Berlin, on 20 March 2026, with
// Acme (projects Website and Support) and Globex (Mobile) stored. Billing is left to each test.
class RecordsStoreTest : public ::testing::Test {
protected:
    InMemoryStore memory;
    PersistentReviewStore review{memory.container};
    ExportTestData data;
    std::shared_ptr<FixedTimeSource> clock =
        std::make_shared<FixedTimeSource>(instantAt("2026-03-20T12:00:00", "Europe/Berlin"));
    RecordsModel model{data.calendar(), clock};

    Client acme{QUuid::createUuid(), QStringLiteral("Acme"), false, std::nullopt};
    Client globex{QUuid::createUuid(), QStringLiteral("Globex"), false, std::nullopt};
    Project website{QUuid::createUuid(), acme.id, QStringLiteral("Website"), true, false};
    Project support{QUuid::createUuid(), acme.id, QStringLiteral("Support"), true, false};
    Project mobile{QUuid::createUuid(), globex.id, QStringLiteral("Mobile"), true, false};

    RecordsStoreTest() {
        awaitTask(review.saveClient(acme));
        awaitTask(review.saveClient(globex));
        for (const Project& project : {website, support, mobile})
            awaitTask(review.saveProject(project));
        model.setStores(stores());
    }

    RecordsStores stores() {
        auto shared = unowned(review);
        return {unowned(*memory.segments), shared, shared, shared, shared, shared};
    }
    void setCurrency(std::optional<QStringView> code) {
        awaitTask(review.saveBillingSettings(
            BillingSettings{code ? BillingCurrency::fromText(*code) : std::nullopt, std::nullopt}));
    }
    LocalDay march(int day) const { return data.day(2026, 3, day); }

    // Reviewed work of `project` on `day`, from `from` to `to` ("09:00").
    void work(const LocalDay& day, const char* from, const char* to, const Project& project,
              bool billable = true) {
        ReviewedLayerMutation mutation;
        mutation.upserts = {data.item(
            day, from, to, AttributionAssignment{project.clientID, project.id, billable})};
        awaitTask(review.applyReviewedLayerMutation(mutation));
    }
    QString revisionOf(const LocalDay& day) {
        const DayReadingResult result =
            awaitTask(dayReading(DayReadingRepositories{memory.segments.get(), &review, &review,
                                                        &review, &review, &review},
                                 {day}, data.calendar()));
        return result.readings.value(0).revision.value;
    }
};

} // namespace marrowby::test
