#pragma once

#include "capture/BrowserDomainProviding.h"
#include "capture/FocusedWindowProviding.h"
#include "capture/FrontmostApplicationProviding.h"
#include "capture/IdleStateProviding.h"
#include "capture/SystemBoundaryProviding.h"
#include "capture/TimeZoneChangeProviding.h"
#include "support/FakeCaptureClock.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby::test {

// The workspace: what is in front now, and activations the test announces.
class FakeFrontmostProvider final : public FrontmostApplicationProviding {
public:
    explicit FakeFrontmostProvider(std::shared_ptr<FakeCaptureClock> clock)
        : m_clock(std::move(clock)) {}

    std::optional<FrontmostApplicationSnapshot> current; // observedAt is replaced by "now"
    int currentQueries = 0;

    std::optional<FrontmostApplicationSnapshot> currentSnapshot() override {
        ++currentQueries;
        if (!current)
            return std::nullopt;
        FrontmostApplicationSnapshot snapshot = *current;
        snapshot.observedAt = m_clock->now();
        return snapshot;
    }

    AsyncStream<FrontmostApplicationSnapshot> activations() override {
        auto pair = AsyncStream<FrontmostApplicationSnapshot>::make();
        m_continuation = pair.continuation;
        return std::move(pair.stream);
    }

    // Brings an application to the front and announces the activation now.
    void activate(const ApplicationIdentity& identity, std::int32_t pid) {
        current = FrontmostApplicationSnapshot{identity, pid, m_clock->now()};
        if (m_continuation)
            m_continuation->yield(*current);
        pumpEvents();
    }
    // Nothing in front any more (no activation is announced).
    void clear() { current.reset(); }
    // Someone still holds the stream handed out last.
    bool isStreamHeld() const { return m_continuation && !m_continuation->isTerminated(); }

private:
    std::shared_ptr<FakeCaptureClock> m_clock;
    std::optional<AsyncStreamContinuation<FrontmostApplicationSnapshot>> m_continuation;
};

class FakeBoundaryProvider final : public SystemBoundaryProviding {
public:
    AsyncStream<SystemBoundary> boundaries() override {
        auto pair = AsyncStream<SystemBoundary>::make();
        m_continuation = pair.continuation;
        return std::move(pair.stream);
    }
    void send(const SystemBoundary& boundary) {
        if (m_continuation)
            m_continuation->yield(boundary);
        pumpEvents();
    }
    // Someone still holds the stream handed out last.
    bool isStreamHeld() const { return m_continuation && !m_continuation->isTerminated(); }

private:
    std::optional<AsyncStreamContinuation<SystemBoundary>> m_continuation;
};

class FakeTimeZoneChanges final : public TimeZoneChangeProviding {
public:
    AsyncStream<Change> timeZoneChanges() override {
        auto pair = AsyncStream<Change>::make();
        m_continuation = pair.continuation;
        return std::move(pair.stream);
    }
    void announce() {
        if (m_continuation)
            m_continuation->yield({});
        pumpEvents();
    }
    // Someone still holds the stream handed out last.
    bool isStreamHeld() const { return m_continuation && !m_continuation->isTerminated(); }

private:
    std::optional<AsyncStreamContinuation<Change>> m_continuation;
};

// Idle seconds follow the fake clock from the moment the user left; awake time is the clock's.
class FakeIdleProvider final : public IdleStateProviding {
public:
    explicit FakeIdleProvider(std::shared_ptr<FakeCaptureClock> clock)
        : m_clock(std::move(clock)), lastInput(m_clock->now()) {}

    // While present the user types all the time; otherwise input stopped at `lastInput`.
    bool userPresent = true;

    double secondsSinceLastInput() override {
        return userPresent ? 0.0 : m_clock->now() - lastInput;
    }
    double awakeSeconds() override { return m_clock->awakeSeconds(); }
    // The user stops giving input now.
    void leave() {
        userPresent = false;
        lastInput = m_clock->now();
    }

private:
    std::shared_ptr<FakeCaptureClock> m_clock;

public:
    Instant lastInput;
};

// Window reads answered from a table by process, or from a queue of scripted answers first.
class FakeFocusedWindowProvider final : public FocusedWindowProviding {
public:
    QHash<std::int32_t, FocusedWindowReading> byProcess;
    QList<FocusedWindowReading> scripted;
    QList<float> timeouts;

    QCoro::Task<FocusedWindowReading> focusedWindow(FrontmostApplicationSnapshot application,
                                                    float messagingTimeout) override {
        timeouts.append(messagingTimeout);
        if (!scripted.isEmpty())
            co_return scripted.takeFirst();
        co_return byProcess.value(application.processIdentifier,
                                  FocusedWindowReading::unavailable());
    }
};

// A browser reader that answers from a settable reading.
class FakeBrowserDomainReader final : public BrowserDomainProviding {
public:
    QList<SupportedBrowser> browsers = SupportedBrowser::all();
    BrowserDomainReading reading = BrowserDomainReading::pageHasNoWebDomain();
    QStringList reads;

    QList<SupportedBrowser> supportedBrowsers() override { return browsers; }
    QCoro::Task<BrowserDomainReading> readDomain(QString bundleIdentifier) override {
        reads.append(bundleIdentifier);
        co_return reading;
    }
    // Consent answers by bundle identifier; an unlisted browser grants.
    QHash<QString, AutomationConsent> consents;
    QStringList accessRequests;
    QStringList statusQueries;

    QCoro::Task<AutomationConsent> requestAutomationAccess(QString bundleIdentifier) override {
        accessRequests.append(bundleIdentifier);
        co_return consents.value(bundleIdentifier, AutomationConsent::granted);
    }
    QCoro::Task<AutomationConsent> automationAccessStatus(QString bundleIdentifier) override {
        statusQueries.append(bundleIdentifier);
        co_return consents.value(bundleIdentifier, AutomationConsent::granted);
    }
};

} // namespace marrowby::test
