/*
 * A gtest fixture that runs a real CaptureCoordinator over fakes which all share one
 * FakeCaptureClock. The members are initialised in declaration order, so the clock exists before
 * the providers that take it. `build` wires the fakes into the coordinator, and `start` builds
 * with defaults when a test has not. Each input helper changes a fake and then calls `drain`,
 * which awaits the coordinator's coordination point and collects any statuses it buffered.
 * TearDown shuts a running coordinator down after clearing the repository's failure switches.
 */
#pragma once

#include "capture/CaptureCoordinator.h"
#include "domain/Loggers.h"
#include "support/AwaitTask.h"
#include "support/FakeAccessibilityTrustProbe.h"
#include "support/FakeCaptureClock.h"
#include "support/FakeCaptureProviders.h"
#include "support/FakeSegmentRepository.h"
#include "support/TestCalendars.h"

#include <gtest/gtest.h>
#include <memory>

namespace marrowby::test {

// A capture coordinator over fakes and one fake time line in Europe/Berlin. Tests announce
// activations, boundaries and the passing of time; `drain` waits until every queued input has
// been handled.
class CaptureHarness : public ::testing::Test {
protected:
    // Local times given as text are read in this zone, and `build` gives the coordinator a
    // calendar in the same zone.
    static constexpr const char* kZone = "Europe/Berlin";
    static Instant at(const char* localTime) { return instantAt(localTime, kZone); }

    const ApplicationIdentity editor{QStringLiteral("org.gnome.TextEditor"),
                                     QStringLiteral("Text Editor")};
    const ApplicationIdentity terminal{QStringLiteral("org.gnome.Terminal"),
                                       QStringLiteral("Terminal")};
    // Fixed process ids that tests pass to `bringToFront` together with `editor` or `terminal`.
    static constexpr std::int32_t kEditorPid = 100;
    static constexpr std::int32_t kTerminalPid = 200;

    std::shared_ptr<FakeCaptureClock> clock =
        std::make_shared<FakeCaptureClock>(at("2026-05-04T09:00:00"));
    std::shared_ptr<FakeFrontmostProvider> frontmost =
        std::make_shared<FakeFrontmostProvider>(clock);
    std::shared_ptr<FakeBoundaryProvider> boundaries = std::make_shared<FakeBoundaryProvider>();
    std::shared_ptr<FakeIdleProvider> idle = std::make_shared<FakeIdleProvider>(clock);
    std::shared_ptr<FakeFocusedWindowProvider> windows =
        std::make_shared<FakeFocusedWindowProvider>();
    std::shared_ptr<FakeSegmentRepository> repository = std::make_shared<FakeSegmentRepository>();
    std::shared_ptr<InMemoryCapturePauseStore> pauseStore =
        std::make_shared<InMemoryCapturePauseStore>();
    // Starts trusted, unlike the probe's own default of false, so the monitor made in `build` sees
    // permission as granted unless a test changes it first.
    std::shared_ptr<FakeAccessibilityTrustProbe> trust = [] {
        auto probe = std::make_shared<FakeAccessibilityTrustProbe>();
        probe->trusted = true;
        return probe;
    }();
    std::shared_ptr<FakeTimeZoneChanges> timeZones = std::make_shared<FakeTimeZoneChanges>();
    std::shared_ptr<FakeBrowserDomainReader> browserReader; // set before build() to poll
    std::shared_ptr<AccessibilityPermissionMonitor> monitor;
    std::shared_ptr<CaptureCoordinator> coordinator;
    // Taken once in `build`. `statuses` collects everything it has buffered at each `drain` and at
    // `shutdown`.
    AsyncStream<CaptureStatus> statusStream;
    QList<CaptureStatus> statuses;
    LogCapture logs;

    // A test may call this itself with other options before `start`. Calling it again replaces the
    // monitor, the coordinator and the status stream. `deps.sleeper` is the fake clock, so the
    // coordinator's waits follow fake time.
    void build(bool retainsTitleContext = true, bool browserContextEnabled = false) {
        monitor = std::make_shared<AccessibilityPermissionMonitor>(trust, clock);
        CaptureCoordinator::Dependencies deps;
        deps.frontmostProvider = frontmost;
        deps.focusedWindowProvider = windows;
        deps.permissionMonitor = monitor;
        deps.boundaryProvider = boundaries;
        deps.idleProvider = idle;
        deps.repository = repository;
        deps.timeSource = clock;
        deps.pauseStore = pauseStore;
        deps.browserContext = browserReader;
        deps.trustProbe = trust;
        deps.sleeper = clock;
        deps.timeZoneChanges = timeZones;
        coordinator = CaptureCoordinator::create(deps, calendarIn(kZone), retainsTitleContext,
                                                 browserContextEnabled);
        statusStream = coordinator->takeStatusStream();
    }

    // Drains after starting, so the effects of start are handled before the test goes on.
    void start() {
        if (!coordinator)
            build();
        coordinator->start();
        drain();
    }

    // After `pumpEvents`, waits on the coordinator's coordination point; awaitTask throws if that
    // has not ended within its deadline.
    void drain() {
        pumpEvents();
        awaitTask(coordinator->coordinationPoint());
        statuses.append(statusStream.takeBuffered());
    }

    void bringToFront(const ApplicationIdentity& app, std::int32_t pid) {
        frontmost->activate(app, pid);
        drain();
    }
    void sendBoundary(const SystemBoundary& boundary) {
        boundaries->send(boundary);
        drain();
    }
    void advance(double seconds) {
        clock->advance(seconds);
        drain();
    }
    // Advances by the gap between the local time and the clock's current time. A time before now
    // gives a negative gap, which is passed to the fake clock as it is.
    void advanceTo(const char* localTime) { advance(at(localTime) - clock->now()); }

    // Also collects the statuses that the shutdown emitted.
    CaptureShutdownOutcome shutdown() {
        auto outcome = awaitTask(coordinator->shutdown());
        statuses.append(statusStream.takeBuffered());
        return outcome;
    }

    // Does nothing when the coordinator was never built or has already stopped. The failure
    // switches are cleared first, so failures a test set up do not fail the final shutdown.
    void TearDown() override {
        if (coordinator && coordinator->runtime() != CaptureRuntimeState::stopped()) {
            repository->failAlways = false;
            repository->failuresRemaining = 0;
            shutdown();
        }
    }

    QStringList captureLines() const { return logs.messages("dev.tamberwick.marrowby.capture"); }
    QStringList persistenceLines() const {
        return logs.messages("dev.tamberwick.marrowby.persistence");
    }
};

} // namespace marrowby::test
