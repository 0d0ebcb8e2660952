#pragma once

#include "app/AppEnvironment.h"
#include "store/StoreContainer.h"
#include "support/FakeAccessibilityTrustProbe.h"
#include "support/FakeCaptureClock.h"
#include "support/FakeCaptureProviders.h"
#include "support/InMemoryPreferences.h"

#include <memory>

namespace marrowby::test {

// Services for an environment that records from fakes into a fresh in-memory store, on one
// fake time line; window access is granted.
struct FakeEnvironmentServices {
    std::shared_ptr<FakeCaptureClock> clock;
    std::shared_ptr<FakeFrontmostProvider> frontmost =
        std::make_shared<FakeFrontmostProvider>(clock);
    std::shared_ptr<FakeAccessibilityTrustProbe> trust = [] {
        auto probe = std::make_shared<FakeAccessibilityTrustProbe>();
        probe->trusted = true;
        return probe;
    }();
    std::shared_ptr<InMemoryPreferences> defaults = std::make_shared<InMemoryPreferences>();
    std::shared_ptr<AppPreferences> preferences = std::make_shared<AppPreferences>(defaults);

    explicit FakeEnvironmentServices(std::shared_ptr<FakeCaptureClock> fakeClock)
        : clock(std::move(fakeClock)), frontmost(std::make_shared<FakeFrontmostProvider>(clock)) {}

    AppEnvironment::Services services() const {
        AppEnvironment::Services services;
        services.openStore = [](bool) { return StoreContainer::openInMemory(); };
        services.makeCaptureProviders = [clock = clock, frontmost = frontmost] {
            return CaptureProviders{frontmost, std::make_shared<FakeFocusedWindowProvider>(),
                                    std::make_shared<FakeBoundaryProvider>(),
                                    std::make_shared<FakeIdleProvider>(clock),
                                    std::make_shared<FakeTimeZoneChanges>()};
        };
        services.trustProbe = trust;
        services.timeSource = clock;
        services.sleeper = clock;
        services.pauseStore = std::make_shared<InMemoryCapturePauseStore>();
        services.preferences = preferences;
        return services;
    }
};

// An environment as the tests host it: capture off until a test starts it, an in-memory store,
// and the locale whose currency seeds the billing settings (en_US unless a test says otherwise).
inline std::unique_ptr<AppEnvironment>
testEnvironment(AppEnvironment::Services services,
                QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates)) {
    return std::make_unique<AppEnvironment>(
        AppEnvironment::Configuration{false, true, std::move(locale)}, std::move(services));
}

} // namespace marrowby::test
