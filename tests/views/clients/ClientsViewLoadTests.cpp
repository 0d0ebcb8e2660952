/*
 * Checks that a ClientsView made while the store is still seeding its billing currency reads
 * nothing until seeding ends, and then shows the seeded currency. Later reloads, triggered by a
 * new activity data revision, start at once.
 */
#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "clients/model/ClientsModel.h"
#include "clients/view/ClientsScreen.h"
#include "support/FakeEnvironmentServices.h"
#include "support/TestCalendars.h"

#include <QTest>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

TEST(ClientsViewLoad, FirstLoadWaitsForTheSeededBillingCurrency) {
    // A fake capture clock fixed at a known instant.
    auto clock = std::make_shared<test::FakeCaptureClock>(
        test::instantAt("2026-05-04T09:00:00", "Europe/Berlin"));
    test::FakeEnvironmentServices fakes{clock};
    const std::unique_ptr<AppEnvironment> environment = test::testEnvironment(fakes.services());
    // Precondition: seeding is still running when the view is built.
    ASSERT_TRUE(environment->store().isBillingInitializing());
    AppNavigation navigation;
    ClientsView view(environment->store(), navigation);
    // Nothing is read while the currency is being seeded.
    EXPECT_FALSE(view.model().hasStore());
    // The currency appears only after seeding finishes; the check below reads USD from it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().settings().currency.has_value(); }));
    EXPECT_EQ(view.model().settings().currency->code(), QStringLiteral("USD"));
    EXPECT_FALSE(environment->store().isBillingInitializing());

    // Later loads (a history deletion elsewhere) run at once.
    environment->store().setActivityDataRevision(environment->store().activityDataRevision() + 1);
    EXPECT_TRUE(view.model().hasStore());
}

} // namespace
} // namespace marrowby
