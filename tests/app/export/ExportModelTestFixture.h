/*
 * Shared fixture for the export-model tests. It wires a real in-memory review store, a fake
 * deliverer and a fixed clock into ExportModel instances, with helpers that add reviewed work and
 * approve days through the same store the model reads. The usual order is: SetUp's clients,
 * projects and billing; then work(); then markReady() on each day that must be exportable; then
 * loadedModel(). snapshots() reads back what exports recorded.
 */
#pragma once

#include "domain/Decimal.h"
#include "engines/export/ExportTestData.h"
#include "export/model/ExportModel.h"
#include "store/PersistentReviewStore.h"
#include "support/AwaitTask.h"
#include "support/FakeExportDeliverer.h"
#include "support/FixedTimeSource.h"
#include "support/InMemoryStore.h"

#include <gtest/gtest.h>
#include <memory>

namespace marrowby::test {

// The export model over the real in-memory store, a fake deliverer and a fixed clock. Two
// clients: Acme (priced at 100 EUR an hour) with the projects Website and Archive, and Globex
// with Mobile. Days are in Europe/Berlin.
class ExportModelTest : public ::testing::Test {
protected:
    // Declared before review, which is built from its container. Members are initialised in
    // declaration order, so this order is required.
    InMemoryStore memory;
    PersistentReviewStore review{memory.container};
    ExportTestData data;
    std::shared_ptr<FakeExportDeliverer> deliverer = std::make_shared<FakeExportDeliverer>();
    std::shared_ptr<FixedTimeSource> clock =
        std::make_shared<FixedTimeSource>(instantAt("2026-03-20T12:00:00", "Europe/Berlin"));

    Client acme{QUuid::createUuid(), QStringLiteral("Acme"), false, std::nullopt};
    Client globex{QUuid::createUuid(), QStringLiteral("Globex"), false, std::nullopt};
    Project website{QUuid::createUuid(), acme.id, QStringLiteral("Website"), true, false};
    Project archive{QUuid::createUuid(), acme.id, QStringLiteral("Archive"), true, true};
    Project mobile{QUuid::createUuid(), globex.id, QStringLiteral("Mobile"), true, false};

    // 10 March 2026. The expected file names in the export tests are derived from this day.
    LocalDay tuesday = data.day(2026, 3, 10);
    LocalDay wednesday = data.day(2026, 3, 11);

    void SetUp() override {
        awaitTask(review.saveClient(acme));
        awaitTask(review.saveClient(globex));
        for (const Project& project : {website, archive, mobile})
            awaitTask(review.saveProject(project));
        awaitTask(review.saveBillingSettings(
            BillingSettings{BillingCurrency::fromText(u"EUR"), std::nullopt}));
        awaitTask(
            review.saveClientBilling(ClientBillingDefaults{Decimal(100), std::nullopt}, acme.id));
    }

    // The review store fills every slot after the segment store. Tests can then replace a single
    // slot, such as billing or reviewedRecords.
    DayReadingRepositories stores() {
        return DayReadingRepositories{
            memory.segments.get(), &review, &review, &review, &review, &review};
    }

    std::shared_ptr<ExportModel> makeModel(const LocalDay& first, const LocalDay& last) {
        auto model = ExportModel::create(first, last, data.calendar(), deliverer, clock);
        // Setting a filter builds a first preview, so a model made here has a document even before
        // it loads.
        model->setClientFilterID(std::nullopt);
        model->setProjectFilterID(std::nullopt);
        model->attachStores(stores());
        return model;
    }

    std::shared_ptr<ExportModel> loadedModel(const LocalDay& first, const LocalDay& last) {
        auto model = makeModel(first, last);
        awaitTask(model->load());
        return model;
    }

    AttributionAssignment on(const Project& project, bool billable = true) const {
        return AttributionAssignment{project.clientID, project.id, billable};
    }

    // Stores one billable item on the project's client. The description is optional, and null
    // leaves it empty.
    ReviewedWorkItem work(const LocalDay& day, const char* from, const char* to,
                          const Project& project, const char* description = nullptr) {
        const ReviewedWorkItem item = data.item(
            day, from, to, on(project),
            description ? std::optional<QString>(QString::fromUtf8(description)) : std::nullopt);
        ReviewedLayerMutation mutation;
        mutation.upserts = {item};
        awaitTask(review.applyReviewedLayerMutation(mutation));
        return item;
    }

    // Approves the day at its current revision.
    void markReady(const LocalDay& day) {
        // Reads the day through the same stores the model uses, so the approval carries the
        // revision the model will compute. Work added afterwards makes it stale.
        const DayReadingResult result = awaitTask(dayReading(stores(), {day}, data.calendar()));
        ASSERT_EQ(result.readings.size(), 1);
        ReviewedLayerMutation mutation;
        mutation.approval =
            ReviewedDayApproval{day, result.readings.first().revision, clock->now()};
        awaitTask(review.applyReviewedLayerMutation(mutation));
    }

    QList<ExportSnapshot> snapshots() {
        // From 2025 to 2027, wide enough for every day the tests use.
        return awaitTask(review.exportSnapshots(
            DateInterval{data.day(2025, 1, 1).start, data.day(2027, 1, 1).start}));
    }
};

} // namespace marrowby::test
