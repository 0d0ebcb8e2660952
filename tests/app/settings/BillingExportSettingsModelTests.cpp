/*
 * Tests the settings model for billing currency and default rounding against a real review store,
 * reached through a wrapper repository that can be made to throw on a read or a save. The model
 * gets a factory, not a repository, and the fixture's factory returns nothing while `open` is
 * false, which stands for a store that is not available. The tests check four things: each choice
 * is written at once and a fresh model reads it back; a failed save or a missing store shows the
 * stored values again with a problem message; a failed read keeps what was shown; and the static
 * menu builders give the expected titles and indices.
 */
#include "settings/model/BillingExportSettingsModel.h"
#include "store/BillingRepository.h"
#include "store/StoreError.h"
#include "support/ReviewStoreTesting.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::awaitTask;
using Model = BillingExportSettingsModel;

// The billing store in front of the real one; reads and saves can be made to fail.
class FlakyBilling final : public BillingRepository {
public:
    explicit FlakyBilling(PersistentReviewStore& store) : m_store(store) {}
    // Each flag is checked at the start of its own call: readFails only in billingSettings and
    // saveFails only in saveBillingSettings, so loads and saves can be broken separately.
    bool readFails = false, saveFails = false;
    int saves = 0;
    // Thrown as the StoreError text; one test clears it to reach the model's own fallback message.
    QString failureText = QStringLiteral("The disk is full.");

    QCoro::Task<BillingSettings> billingSettings() override {
        if (readFails)
            throw StoreError(failureText);
        co_return co_await m_store.billingSettings();
    }
    QCoro::Task<void> saveBillingSettings(BillingSettings settings) override {
        // Counted before the failure check, so failed attempts count too; a save the model never
        // sends does not.
        ++saves;
        if (saveFails)
            throw StoreError(failureText);
        co_await m_store.saveBillingSettings(std::move(settings));
    }
    // The remaining overrides forward to the real store unchanged; only the two billing-settings
    // calls can be made to fail.
    QCoro::Task<QHash<QUuid, ClientBillingDefaults>> clientBilling() override {
        co_return co_await m_store.clientBilling();
    }
    QCoro::Task<QHash<QUuid, ProjectBillingOverrides>> projectBilling() override {
        co_return co_await m_store.projectBilling();
    }
    QCoro::Task<void> saveClientBilling(ClientBillingDefaults defaults, QUuid id) override {
        co_await m_store.saveClientBilling(std::move(defaults), id);
    }
    QCoro::Task<void> saveProjectBilling(ProjectBillingOverrides overrides, QUuid id) override {
        co_await m_store.saveProjectBilling(std::move(overrides), id);
    }
    QCoro::Task<QList<ExportSnapshot>> exportSnapshots(DateInterval interval) override {
        co_return co_await m_store.exportSnapshots(interval);
    }
    QCoro::Task<void> recordExportSnapshot(ExportSnapshot snapshot) override {
        co_await m_store.recordExportSnapshot(std::move(snapshot));
    }
    QCoro::Task<BillingSettings> seedBillingCurrency(QLocale locale) override {
        co_return co_await m_store.seedBillingCurrency(std::move(locale));
    }

private:
    // Held by reference, so the fixture's store must outlive this wrapper.
    PersistentReviewStore& m_store;
};

class BillingSettingsTest : public test::ReviewStoreTest {
protected:
    // Shared so that the model's factory and the test body reach the same wrapper and its flags.
    std::shared_ptr<FlakyBilling> billing = std::make_shared<FlakyBilling>(*store);
    bool open = true;
    // Setting open to false makes the model's later operations see no repository, which the third
    // test relies on.
    Model model{
        [this]() -> std::shared_ptr<BillingRepository> { return open ? billing : nullptr; }};

    // Dereferences the parse result without checking it, so only codes that parse, such as EUR and
    // USD, may be passed.
    static BillingCurrency currency(const char* code) {
        return *BillingCurrency::fromText(QString::fromLatin1(code));
    }
    // Reads the underlying store directly, past both the wrapper and the model, so assertions
    // check what was persisted and not what the model shows.
    BillingSettings storedSettings() { return awaitTask(store->billingSettings()); }
};

TEST_F(BillingSettingsTest, ChoicesAreSavedTogetherAndReadBack) {
    awaitTask(model.load());
    EXPECT_EQ(model.settings(), BillingSettings{});

    // The expected value holds both choices, so the rounding save must carry the currency chosen
    // just before it.
    awaitTask(model.chooseCurrency(currency("EUR")));
    awaitTask(model.chooseRounding(RoundingPolicy::nearestSixMinutes));
    const BillingSettings expected{currency("EUR"), RoundingPolicy::nearestSixMinutes};
    EXPECT_EQ(storedSettings(), expected);

    // The first "Exact" clears the default; the second stores the exact policy.
    awaitTask(model.chooseRounding(std::nullopt));
    EXPECT_EQ(storedSettings().defaultRounding, std::nullopt);
    awaitTask(model.chooseRounding(RoundingPolicy::exact));
    EXPECT_EQ(storedSettings().defaultRounding, RoundingPolicy::exact);

    // A second model with its own factory; reading EUR and exact back proves the values came from
    // the store and not from the first model's memory.
    Model reopened{[this]() -> std::shared_ptr<BillingRepository> { return billing; }};
    awaitTask(reopened.load());
    EXPECT_EQ(reopened.settings(), (BillingSettings{currency("EUR"), RoundingPolicy::exact}));
    EXPECT_EQ(reopened.problemMessage(), std::nullopt);
}

TEST_F(BillingSettingsTest, AFailedSaveShowsTheStoredValuesAgain) {
    awaitTask(model.chooseCurrency(currency("EUR")));
    billing->saveFails = true;
    // EUR was saved once, so after this save fails the model shows the stored EUR again, not USD.
    awaitTask(model.chooseCurrency(currency("USD")));
    EXPECT_EQ(model.settings().currency, currency("EUR"));
    EXPECT_EQ(model.problemMessage(), QStringLiteral("The disk is full."));

    // With an empty failure text the model shows its own generic sentence instead of the thrown
    // one.
    billing->failureText.clear();
    awaitTask(model.chooseRounding(RoundingPolicy::exact));
    EXPECT_EQ(model.problemMessage(), "Billing settings could not be saved.");
    // The rounding is still unset, as stored, even though exact was just chosen.
    EXPECT_EQ(model.settings().defaultRounding, std::nullopt);

    billing->saveFails = false;
    // A save that succeeds clears the earlier problem.
    awaitTask(model.chooseRounding(RoundingPolicy::exact));
    EXPECT_EQ(model.problemMessage(), std::nullopt);
}

TEST_F(BillingSettingsTest, WithoutTheStoreAChoiceIsNotShownAsSaved) {
    awaitTask(model.chooseCurrency(currency("EUR")));
    open = false;
    awaitTask(model.chooseCurrency(currency("USD")));
    EXPECT_EQ(model.settings().currency, currency("EUR"));
    EXPECT_EQ(model.problemMessage(), "The local store is unavailable, so nothing was saved.");
    // Only the EUR save reached the repository; the USD choice was dropped before any save while
    // the factory returned nothing.
    EXPECT_EQ(billing->saves, 1);

    // A load without the store changes nothing; with it, the problem goes.
    awaitTask(model.load());
    EXPECT_EQ(model.problemMessage(), "The local store is unavailable, so nothing was saved.");
    open = true;
    awaitTask(model.load());
    EXPECT_EQ(model.problemMessage(), std::nullopt);
}

TEST_F(BillingSettingsTest, AFailedReadKeepsWhatTheMenusShow) {
    awaitTask(model.chooseCurrency(currency("EUR")));
    // The next load throws before reading, so the EUR chosen earlier must stay on screen.
    billing->readFails = true;
    awaitTask(model.load());
    EXPECT_EQ(model.settings().currency, currency("EUR"));
    EXPECT_EQ(model.problemMessage(), QStringLiteral("The disk is full."));
}

TEST_F(BillingSettingsTest, MenuItems) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto withoutCurrency = Model::currencyItems({}, english);
    // The currency list is built from the locale, so the test only bounds its size.
    ASSERT_GT(withoutCurrency.size(), 100);
    // With no currency chosen the list starts with a placeholder that carries no currency.
    EXPECT_EQ(withoutCurrency.first().title, QStringLiteral("Choose…"));
    EXPECT_EQ(withoutCurrency.first().currency, std::nullopt);
    const auto withCurrency = Model::currencyItems({currency("EUR"), std::nullopt}, english);
    // Choosing a currency drops that placeholder, so the list is exactly one entry shorter.
    EXPECT_EQ(withCurrency.size(), withoutCurrency.size() - 1);
    EXPECT_TRUE(std::any_of(withCurrency.begin(), withCurrency.end(), [](const auto& item) {
        return item.title == QStringLiteral("EUR — Euro");
    }));
    // An unknown code keeps the "code — name" shape, using the code as the name.
    EXPECT_EQ(Model::currencyTitle(QStringLiteral("QQQ"), english), QStringLiteral("QQQ — QQQ"));

    QStringList rounding;
    for (const auto& item : Model::roundingItems())
        rounding << item.title;
    // Two "Exact" entries: index 0 is no default (nullopt) and index 1 is the explicit exact
    // policy, as the roundingIndex checks below show.
    EXPECT_EQ(rounding, (QStringList{"Exact", "Exact", "Nearest 6 minutes", "Up to next 6 minutes",
                                     "Nearest 15 minutes", "Up to next 15 minutes"}));
    EXPECT_EQ(Model::roundingIndex(std::nullopt), 0);
    EXPECT_EQ(Model::roundingIndex(RoundingPolicy::exact), 1);
    // The last of the six entries, index 5.
    EXPECT_EQ(Model::roundingIndex(RoundingPolicy::upToNextFifteenMinutes), 5);
    EXPECT_EQ(Model::exportModeItems(),
              (QList<Model::ExportModeItem>{{"Summary", ExportMode::summarized},
                                            {"Detailed", ExportMode::detailed}}));
}

} // namespace
} // namespace marrowby
