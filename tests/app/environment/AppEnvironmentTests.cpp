/*
 * Tests AppEnvironment, which opens the local store through StoreSession and runs capture through
 * CaptureSession on fake services. The fake store opener can be made to throw a set number of
 * times. The fixture builds an environment with make. drain then pumps events and awaits the
 * capture coordinator's coordination point, so started work has settled before any assertion, and
 * TearDown shuts down a running coordinator. Tests cover a run without capture, store failures,
 * bounded retries timed by a manual clock, pause and resume mirrored into status text, and the
 * resolution of browser-context consent, including requests held open by a waiting reader.
 */
#include "app/AppEnvironment.h"
#include "capture/CaptureCoordinator.h"
#include "domain/Loggers.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "support/AwaitTask.h"
#include "support/FakeEnvironmentServices.h"
#include "support/ManualContinuousClock.h"
#include "support/TestCalendars.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using namespace test;

class EnvironmentFixture : public ::testing::Test {
protected:
    // Times are written as local wall-clock strings in one fixed zone and converted into instants.
    static Instant at(const char* localTime) { return instantAt(localTime, "Europe/Berlin"); }

    // The capture clock starts at 09:00 on the test date; the fifteen-minute pause later ends at
    // 09:15, counted from this start.
    std::shared_ptr<FakeCaptureClock> clock =
        std::make_shared<FakeCaptureClock>(at("2026-05-04T09:00:00"));
    // A manual clock whose sleeps stay pending until they are woken, so retry waits can be counted
    // and released one at a time.
    std::shared_ptr<ManualContinuousClock> retryClock = std::make_shared<ManualContinuousClock>();
    FakeEnvironmentServices fakes{clock};
    std::shared_ptr<FakeAccessibilityTrustProbe> trust = fakes.trust;
    std::shared_ptr<InMemoryPreferences> defaults = fakes.defaults;
    std::shared_ptr<AppPreferences> preferences = fakes.preferences;
    std::shared_ptr<FakeBrowserDomainReader> browserReader;
    int providerBuilds = 0;
    // Openings that fail before the store opens; the error thrown for each.
    int failingOpens = 0;
    // By default the failure throws StoreError, whose text becomes the store problem; tests
    // replace it to throw other kinds of exception.
    std::function<void()> failure = [] { throw StoreError(QStringLiteral("The disk is full.")); };
    LogCapture logs;
    std::unique_ptr<AppEnvironment> environment;

    // Starts from the fakes' services and wraps two of them. The store opener throws through
    // failure while failingOpens is positive, counting it down on each throw, and asserts that
    // every open asks for an in-memory store. The capture-provider factory counts its builds
    // before it delegates.
    AppEnvironment::Services services(std::shared_ptr<ContinuousClockSleeping> sleeper) {
        AppEnvironment::Services services = fakes.services();
        services.openStore = [this](bool inMemory) -> std::shared_ptr<StoreContainer> {
            EXPECT_TRUE(inMemory);
            if (failingOpens > 0) {
                --failingOpens;
                failure();
            }
            return StoreContainer::openInMemory();
        };
        // The original factory is captured by value before makeCaptureProviders is overwritten, so
        // the wrapper calls the old factory and not itself.
        services.makeCaptureProviders = [this, make = services.makeCaptureProviders] {
            ++providerBuilds;
            return make();
        };
        // The store retry waits on this sleeper; make passes the capture clock unless a test
        // supplies retryClock.
        services.sleeper = std::move(sleeper);
        services.browserContext = browserReader;
        return services;
    }

    // Builds the environment with the given capture setting and a US English locale, using the
    // given sleeper or else the capture clock, then drains so that start-up work has finished.
    void make(bool captureEnabled, std::shared_ptr<ContinuousClockSleeping> sleeper = nullptr) {
        environment = std::make_unique<AppEnvironment>(
            AppEnvironment::Configuration{captureEnabled, true,
                                          QLocale(QLocale::English, QLocale::UnitedStates)},
            services(sleeper ? sleeper : clock));
        drain();
    }

    // Events are pumped on both sides of the await, so work queued before the coordination point
    // and signals queued by it are delivered before a test asserts.
    void drain() {
        pumpEvents();
        if (environment && environment->capture().coordinator())
            awaitTask(environment->capture().coordinator()->coordinationPoint());
        pumpEvents();
    }

    // A coordinator exists only when capture was started, so environments made with capture off
    // have nothing to shut down.
    void TearDown() override {
        if (environment && environment->capture().coordinator())
            awaitTask(environment->capture().coordinator()->shutdown());
    }

    QStringList persistenceLines() const {
        return logs.messages("dev.tamberwick.marrowby.persistence");
    }
    // The retry's waits; capture's polls share the clock once capture runs.
    std::vector<double> retryWaits() const {
        std::vector<double> waits;
        for (double seconds : retryClock->requestedDurations())
            if (seconds == StoreSession::kStoreRetryDelay)
                waits.push_back(seconds);
        return waits;
    }
    QStringList appLines() const { return logs.messages("dev.tamberwick.marrowby.app"); }
};

// With capture disabled the store still opens and billing settings are seeded, with USD as the
// currency under the US English locale. No providers are built and no coordinator exists.
TEST_F(EnvironmentFixture, AHostedRunOpensTheStoreSeedsBillingAndRecordsNothing) {
    make(false);
    // The environment is current while it is alive; resetting it at the end of the test clears
    // current again.
    EXPECT_EQ(AppEnvironment::current(), environment.get());
    ASSERT_TRUE(environment->store().repository());
    ASSERT_TRUE(environment->store().reviewStore());
    EXPECT_FALSE(environment->store().hasStoreProblem());
    EXPECT_FALSE(environment->capture().coordinator());
    EXPECT_EQ(providerBuilds, 0);
    EXPECT_FALSE(appLines().contains("Capture started"));
    EXPECT_EQ(environment->capture().captureStatus(), CaptureStatus::initial());
    EXPECT_EQ(environment->capture().menuBarStatusText(), "Not capturing");
    const BillingSettings billing =
        awaitTask(environment->store().reviewStore()->billingSettings());
    ASSERT_TRUE(billing.currency);
    EXPECT_EQ(billing.currency->code(), "USD");

    // Without a coordinator the capture controls do nothing.
    environment->capture().pauseCaptureForOption(TimedPauseOption::oneHour);
    environment->capture().resumeCapture();
    EXPECT_EQ(environment->capture().captureStatus(), CaptureStatus::initial());

    // Without a coordinator the trust check answers at once.
    trust->trusted = false;
    awaitTask(environment->capture().refreshAccessibilityPermission());
    EXPECT_EQ(environment->capture().permissionState(), CapturePermissionState::notGranted);

    environment.reset();
    EXPECT_EQ(AppEnvironment::current(), nullptr);
}

// The first open throws StoreError, whose message is shown unchanged. The second open throws a
// plain runtime_error, whose text reaches only the log while the problem shows a generic sentence.
TEST_F(EnvironmentFixture, AStoreThatFailsToOpenLeavesItsProblemAndNoCapture) {
    failingOpens = 1;
    make(true);
    EXPECT_EQ(environment->store().storeProblem(), "The disk is full.");
    EXPECT_FALSE(environment->store().repository());
    EXPECT_FALSE(environment->capture().coordinator());
    EXPECT_EQ(persistenceLines(), QStringList{"Local store unavailable: The disk is full."});

    failingOpens = 1;
    failure = [] { throw std::runtime_error("sqlite said no"); };
    // make replaces the first environment, but the log keeps lines from both runs, so last() reads
    // the newest one.
    make(true);
    EXPECT_EQ(environment->store().storeProblem(), "The local activity store could not be opened.");
    EXPECT_EQ(persistenceLines().last(), "Local store unavailable: sqlite said no");
}

TEST_F(EnvironmentFixture, RetrySucceedingOnTheSecondAttemptWaitsOnceAndStartsCapture) {
    failingOpens = 2; // the launch and the first retry attempt
    // The launch fails and the retry's first attempt fails; after one 0.25-second wait the second
    // attempt opens the store. The log names it retry 2, and capture then starts with providers
    // built once.
    make(true, retryClock);
    QSignalSpy problemChanges(&environment->store(), &StoreSession::storeProblemChanged);
    auto retry = environment->store().retryStore();
    EXPECT_TRUE(environment->store().isRetryingStore());
    // A second retry while one runs returns at once.
    auto second = environment->store().retryStore();
    EXPECT_TRUE(second.isReady());
    // Exactly one sleep is pending, the wait between attempts 1 and 2, and wakeAll releases it.
    ASSERT_EQ(retryClock->sleepingCount(), 1u);
    retryClock->wakeAll();
    awaitTask(std::move(retry));
    EXPECT_EQ(retryWaits(), std::vector<double>{0.25});
    EXPECT_FALSE(environment->store().isRetryingStore());
    EXPECT_FALSE(environment->store().hasStoreProblem());
    EXPECT_EQ(environment->store().storeRetryMessage(), QString());
    // Only one change is seen, the clearing of the problem; the failed first attempt inside the
    // retry emitted nothing.
    EXPECT_EQ(problemChanges.count(), 1);
    EXPECT_TRUE(persistenceLines().contains("Local store opened on retry 2"));
    EXPECT_TRUE(environment->capture().coordinator());
    EXPECT_EQ(providerBuilds, 1);
    EXPECT_TRUE(appLines().contains("Capture started"));
}

TEST_F(EnvironmentFixture, RetryFailingThreeTimesKeepsTheProblemAndSaysSo) {
    // Four failures cover the launch and all three retry attempts, with two waits between them.
    // After the retries run out the problem stays, the retry message reports three tries, and
    // capture does not start.
    failingOpens = 4;
    make(true, retryClock);
    auto retry = environment->store().retryStore();
    // Each pass wakes the single pending wait, so attempts 2 and 3 run in turn.
    for (int wait = 0; wait < 2; ++wait) {
        ASSERT_EQ(retryClock->sleepingCount(), 1u);
        retryClock->wakeAll();
    }
    awaitTask(std::move(retry));
    EXPECT_EQ(retryWaits(), (std::vector<double>{0.25, 0.25}));
    EXPECT_EQ(environment->store().storeProblem(), "The disk is full.");
    EXPECT_EQ(environment->store().storeRetryMessage(),
              "Tried 3 times. Nothing was deleted or reset.");
    EXPECT_FALSE(environment->store().isRetryingStore());
    EXPECT_EQ(persistenceLines().last(), "Local store retry exhausted: The disk is full.");
    EXPECT_FALSE(environment->capture().coordinator());

    // With the store open a retry does nothing.
    failingOpens = 0;
    // With failingOpens at 0 this retry opens the store. The next call finds no problem and
    // returns a ready task without waiting, so the wait count stays at 2.
    auto again = environment->store().retryStore();
    awaitTask(std::move(again));
    EXPECT_FALSE(environment->store().hasStoreProblem());
    auto idle = environment->store().retryStore();
    EXPECT_TRUE(idle.isReady());
    EXPECT_EQ(retryWaits().size(), 2u);
}

TEST_F(EnvironmentFixture, CaptureStartsMirrorsItsStatusAndFollowsPauseAndResume) {
    // With capture on, the coordinator starts active with permission granted, and the menu bar
    // reads Capturing.
    make(true);
    ASSERT_TRUE(environment->capture().coordinator());
    EXPECT_TRUE(appLines().contains("Capture started"));
    EXPECT_EQ(environment->capture().captureStatus().runtime, CaptureRuntimeState::active());
    EXPECT_EQ(environment->capture().permissionState(), CapturePermissionState::granted);
    EXPECT_EQ(environment->capture().menuBarStatusText(), "Capturing");

    QSignalSpy statusChanges(&environment->capture(), &CaptureSession::captureStatusChanged);
    // Fifteen minutes from the 09:00 clock gives a pause until 09:15, shown in the 12-hour US
    // form.
    environment->capture().pauseCaptureForOption(TimedPauseOption::fifteenMinutes);
    drain();
    EXPECT_EQ(environment->capture().captureStatus().runtime,
              CaptureRuntimeState::paused(at("2026-05-04T09:15:00")));
    EXPECT_EQ(environment->capture().menuBarStatusText(), "Paused until 9:15 AM");
    EXPECT_EQ(statusChanges.count(), 1);

    environment->capture().resumeCapture();
    drain();
    EXPECT_EQ(environment->capture().captureStatus().runtime, CaptureRuntimeState::active());

    environment->capture().pauseCaptureForOption(TimedPauseOption::untilIResume);
    drain();
    EXPECT_EQ(environment->capture().captureStatus().runtime,
              CaptureRuntimeState::paused(std::nullopt));
    EXPECT_EQ(environment->capture().menuBarStatusText(), "Paused until you resume");
    // Three status changes so far: the timed pause, the resume and the open-ended pause, each
    // delivered once.
    EXPECT_EQ(statusChanges.count(), 3);

    // The title-context flag was copied at construction and stays.
    preferences->setRetainsTitleContext(false);
    EXPECT_TRUE(environment->capture().coordinator()->retainsTitleContext());

    // After the final flush the controls have no effect.
    awaitTask(environment->capture().coordinator()->shutdown());
    drain();
    EXPECT_EQ(environment->capture().menuBarStatusText(), "Not capturing");
    // After shutdown, pauseCapture no longer changes the runtime, which stays stopped.
    environment->capture().pauseCapture(std::nullopt);
    drain();
    EXPECT_EQ(environment->capture().captureStatus().runtime, CaptureRuntimeState::stopped());
}

// Each pair of runtime and permission maps to one menu-bar line. An active runtime without granted
// permission reads as limited, while a paused runtime shows its end even when permission is
// revoked.
TEST(CaptureSessionStatusText, OneLinePerCaptureState) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Instant halfPastFive = instantAt("2026-05-04T17:30:00", "Europe/Berlin");
    const std::pair<CaptureStatus, QString> cases[] = {
        {{CaptureRuntimeState::paused(halfPastFive), CapturePermissionState::granted},
         "Paused until 5:30 PM"},
        {{CaptureRuntimeState::paused(std::nullopt), CapturePermissionState::revoked},
         "Paused until you resume"},
        {{CaptureRuntimeState::stopped(), CapturePermissionState::granted}, "Not capturing"},
        {{CaptureRuntimeState::active(), CapturePermissionState::granted}, "Capturing"},
        {{CaptureRuntimeState::active(), CapturePermissionState::revoked},
         "Work context is limited"},
        {{CaptureRuntimeState::active(), CapturePermissionState::awaitingUserAction},
         "Work context is limited"},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(CaptureSession::statusText(status), text);
}

// Browser context.

class BrowserContextFixture : public EnvironmentFixture {
protected:
    // Runs before make, giving the environment a reader with two supported browsers: entries 0 and
    // 2 of the full list. The two helpers return their bundle identifiers by position in that
    // list.
    void SetUp() override {
        browserReader = std::make_shared<FakeBrowserDomainReader>();
        browserReader->browsers = {SupportedBrowser::all().at(0), SupportedBrowser::all().at(2)};
    }
    QString firefox() const { return browserReader->browsers.at(0).bundleIdentifier; }
    QString chromium() const { return browserReader->browsers.at(1).bundleIdentifier; }
};

// Each case sets both browsers' consent and then enables browser context. In these cases the
// preference stays on only when a browser grants. A denial gives denied. Two browsers not running
// give needsPermission with no browser running. A pending consent gives needsPermission while a
// browser runs.
TEST_F(BrowserContextFixture, EnablingEndsOnTheBrowsersAnswers) {
    struct Case {
        AutomationConsent firefox;
        AutomationConsent chromium;
        bool preference;
        BrowserContextState state;
        bool browserRunning;
    };
    const Case cases[] = {
        {AutomationConsent::granted, AutomationConsent::denied, true, BrowserContextState::active,
         true},
        {AutomationConsent::denied, AutomationConsent::browserNotRunning, false,
         BrowserContextState::denied, true},
        {AutomationConsent::browserNotRunning, AutomationConsent::browserNotRunning, false,
         BrowserContextState::needsPermission, false},
        {AutomationConsent::needsConsent, AutomationConsent::browserNotRunning, false,
         BrowserContextState::needsPermission, true},
    };
    make(true);
    for (const Case& c : cases) {
        browserReader->consents = {{firefox(), c.firefox}, {chromium(), c.chromium}};
        environment->capture().setBrowserContextEnabled(true);
        drain();
        EXPECT_FALSE(environment->capture().isResolvingBrowserContext());
        EXPECT_EQ(preferences->browserContextEnabled(), c.preference);
        EXPECT_EQ(environment->capture().coordinator()->browserContextEnabled(), c.preference);
        EXPECT_EQ(environment->capture().browserContextState(), c.state);
        EXPECT_EQ(environment->capture().isSupportedBrowserRunning(), c.browserRunning);
    }
    // Disabling takes effect at once, without a drain: the state is off and false is written to
    // the defaults store.
    environment->capture().setBrowserContextEnabled(false);
    EXPECT_EQ(environment->capture().browserContextState(), BrowserContextState::off);
    EXPECT_FALSE(preferences->browserContextEnabled());
    EXPECT_EQ(defaults->values.value(AppPreferences::browserContextKey), QVariant(false));
}

TEST_F(BrowserContextFixture, EachRecheckFindsTheStateAndWhetherABrowserRuns) {
    struct Case {
        const char* name;
        AutomationConsent firefox;
        AutomationConsent chromium;
        BrowserContextState state;
        bool browserRunning;
    };
    // In this order: each refresh finds the state the browsers show now, not the first one.
    const Case cases[] = {
        {"no browser open", AutomationConsent::browserNotRunning,
         AutomationConsent::browserNotRunning, BrowserContextState::needsPermission, false},
        {"a browser without pages", AutomationConsent::browserNotRunning, AutomationConsent::denied,
         BrowserContextState::denied, true},
        {"Firefox shows its pages", AutomationConsent::granted, AutomationConsent::denied,
         BrowserContextState::active, true},
        {"every browser closed again", AutomationConsent::browserNotRunning,
         AutomationConsent::browserNotRunning, BrowserContextState::needsPermission, false},
    };
    // Enabled before make, so the environment starts with browser context on and each recheck
    // queries consent.
    preferences->setBrowserContextEnabled(true);
    make(true);
    QSignalSpy changes(&environment->capture(), &CaptureSession::browserContextStateChanged);
    for (const Case& c : cases) {
        browserReader->consents = {{firefox(), c.firefox}, {chromium(), c.chromium}};
        changes.clear();
        environment->capture().recheckBrowserContext();
        drain();
        EXPECT_EQ(environment->capture().browserContextState(), c.state) << c.name;
        EXPECT_EQ(environment->capture().isSupportedBrowserRunning(), c.browserRunning) << c.name;
        // Each recheck emits the state change exactly once.
        EXPECT_EQ(changes.count(), 1) << c.name;
    }

    // Once an attempt to turn it on has failed, a recheck keeps what that attempt found: the
    // advice stays until the user chooses again.
    environment->capture().setBrowserContextEnabled(false);
    browserReader->consents = {{firefox(), AutomationConsent::browserNotRunning},
                               {chromium(), AutomationConsent::denied}};
    environment->capture().setBrowserContextEnabled(true);
    drain();
    ASSERT_EQ(environment->capture().browserContextState(), BrowserContextState::denied);
    // The recorded queries are cleared, so the check below shows that the recheck asked no browser
    // for its status.
    browserReader->statusQueries.clear();
    environment->capture().recheckBrowserContext();
    drain();
    EXPECT_EQ(environment->capture().browserContextState(), BrowserContextState::denied);
    EXPECT_TRUE(browserReader->statusQueries.isEmpty());
}

TEST_F(BrowserContextFixture, WithoutAReaderTheStateIsUnavailableAndThePreferenceStays) {
    // With no reader the state is unavailable from the start. Enabling then skips the resolving
    // phase and leaves the preference off.
    browserReader.reset();
    preferences->setBrowserContextEnabled(true);
    make(true);
    EXPECT_EQ(environment->capture().browserContextState(), BrowserContextState::unavailable);
    QSignalSpy resolving(&environment->capture(),
                         &CaptureSession::isResolvingBrowserContextChanged);
    preferences->setBrowserContextEnabled(false);
    environment->capture().setBrowserContextEnabled(true);
    EXPECT_EQ(resolving.count(), 0);
    EXPECT_FALSE(preferences->browserContextEnabled());
    EXPECT_EQ(environment->capture().browserContextState(), BrowserContextState::unavailable);
}

// A reader whose consent requests wait until the test lets them answer.
class WaitingBrowserReader final : public BrowserDomainProviding {
public:
    // Sleeps on this clock hold each consent request and status query until the test wakes them.
    ManualContinuousClock gate;
    int requests = 0;
    // Status answers in call order; granted once they run out.
    QList<AutomationConsent> statusAnswers;
    // Two browsers, so that two queries interleave their answers.
    QList<SupportedBrowser> supportedBrowsers() override {
        return SupportedBrowser::all().mid(0, 2);
    }
    QCoro::Task<BrowserDomainReading> readDomain(QString) override {
        co_return BrowserDomainReading::pageHasNoWebDomain();
    }
    // Counts every consent request and grants it once the gate lets the sleep finish.
    QCoro::Task<AutomationConsent> requestAutomationAccess(QString) override {
        ++requests;
        co_await gate.sleep(1);
        co_return AutomationConsent::granted;
    }
    QCoro::Task<AutomationConsent> automationAccessStatus(QString) override {
        const AutomationConsent answer =
            statusAnswers.isEmpty() ? AutomationConsent::granted : statusAnswers.takeFirst();
        co_await gate.sleep(1);
        co_return answer;
    }
};

TEST_F(EnvironmentFixture, EnableAndDisableAreIgnoredWhileARequestResolves) {
    auto reader = std::make_shared<WaitingBrowserReader>();
    // This first environment only prepares the services; it is then replaced by one built through
    // testEnvironment with the waiting reader.
    make(false);
    AppEnvironment::Services withReader = services(clock);
    withReader.browserContext = reader;
    environment = test::testEnvironment(std::move(withReader), QLocale());
    environment->capture().setBrowserContextEnabled(true);
    EXPECT_TRUE(environment->capture().isResolvingBrowserContext());
    // These calls arrive while the first enable is still resolving and are dropped, so only one
    // request has been made.
    environment->capture().setBrowserContextEnabled(true);
    environment->capture().setBrowserContextEnabled(false);
    EXPECT_EQ(reader->requests, 1);
    // Wakes every pending sleep and pumps events until nothing is resolving and nothing is
    // sleeping. By then the single enable has asked both browsers and ended active with the
    // preference on.
    while (environment->capture().isResolvingBrowserContext() || reader->gate.sleepingCount() > 0) {
        reader->gate.wakeAll();
        pumpEvents();
    }
    EXPECT_EQ(reader->requests, 2); // one request asks every browser
    EXPECT_TRUE(preferences->browserContextEnabled());
    EXPECT_EQ(environment->capture().browserContextState(), BrowserContextState::active);
}

TEST_F(EnvironmentFixture, ANewerStateRefreshDropsTheOlderOnesResult) {
    auto reader = std::make_shared<WaitingBrowserReader>();
    preferences->setBrowserContextEnabled(true);
    AppEnvironment::Services withReader = services(clock);
    withReader.browserContext = reader;
    environment = test::testEnvironment(std::move(withReader), QLocale());
    // The first query hears refusals only; were its result written, the state would pass
    // through denied.
    reader->statusAnswers = {AutomationConsent::denied, AutomationConsent::granted,
                             AutomationConsent::denied, AutomationConsent::granted};
    QSignalSpy stateChanges(&environment->capture(), &CaptureSession::browserContextStateChanged);
    // Two refreshes start back to back and take status answers in call order. As the comment above
    // says, the first refresh hears only refusals and the second hears only grants.
    environment->capture().refreshBrowserContextState();
    environment->capture().refreshBrowserContextState();
    while (reader->gate.sleepingCount() > 0) {
        reader->gate.wakeAll();
        pumpEvents();
    }
    EXPECT_EQ(environment->capture().browserContextState(), BrowserContextState::active);
    // A single state change shows that the older refresh's denied result was dropped, not written
    // and then overwritten.
    EXPECT_EQ(stateChanges.count(), 1);
}

} // namespace
} // namespace marrowby
