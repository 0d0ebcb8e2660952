#pragma once

#include "capture/BrowserDomainProviding.h"
#include "capture/FocusedWindowProviding.h"
#include "capture/FrontmostApplicationProviding.h"
#include "capture/IdleStateProviding.h"
#include "capture/SerialThread.h"
#include "capture/SystemBoundaryProviding.h"
#include "capture/TimeZoneChangeProviding.h"
#include "support/AwaitTask.h"
#include "support/FakeCaptureClock.h"

#include <QHash>
#include <QList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace marrowby::test {

// The workspace: what is in front now, and activations the test announces.
class FakeFrontmostProvider final : public FrontmostApplicationProviding {
public:
    explicit FakeFrontmostProvider(std::shared_ptr<FakeCaptureClock> clock)
        : m_clock(std::move(clock)) {}

    std::optional<FrontmostApplicationSnapshot> current; // observedAt is replaced by "now"
    int currentQueries = 0;
    // Whether the coordinator may ask from another thread (as the browser poll on a reader's
    // thread does); `activate` and `clear` then change `current` under the lock.
    bool anyThread = false;

    std::optional<FrontmostApplicationSnapshot> currentSnapshot() override {
        std::lock_guard lock(m_mutex);
        ++currentQueries;
        if (!current)
            return std::nullopt;
        FrontmostApplicationSnapshot snapshot = *current;
        snapshot.observedAt = m_clock->now();
        return snapshot;
    }
    bool answersOnAnyThread() const override { return anyThread; }

    AsyncStream<FrontmostApplicationSnapshot> activations() override {
        auto pair = AsyncStream<FrontmostApplicationSnapshot>::make();
        m_continuation = pair.continuation;
        return std::move(pair.stream);
    }

    // Brings an application to the front and announces the activation now.
    void activate(const ApplicationIdentity& identity, std::int32_t pid) {
        const FrontmostApplicationSnapshot snapshot{identity, pid, m_clock->now()};
        {
            std::lock_guard lock(m_mutex);
            current = snapshot;
        }
        if (m_continuation)
            m_continuation->yield(snapshot);
        pumpEvents();
    }
    // Nothing in front any more (no activation is announced).
    void clear() {
        std::lock_guard lock(m_mutex);
        current.reset();
    }
    // Someone still holds the stream handed out last.
    bool isStreamHeld() const { return m_continuation && !m_continuation->isTerminated(); }

private:
    std::shared_ptr<FakeCaptureClock> m_clock;
    std::optional<AsyncStreamContinuation<FrontmostApplicationSnapshot>> m_continuation;
    std::mutex m_mutex;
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

    // With `pollOnOwnThread` before the coordinator starts, the reader offers a poll that reads
    // on a thread of its own, as the accessibility reader does; its reads give `pollReading`
    // and are noted in `pollReads`. Its interval is never waited out: `pollOnce` reads.
    void pollOnOwnThread() {
        m_thread = std::make_unique<SerialThread>(QStringLiteral("fake-reader"));
    }
    std::unique_ptr<BrowserDomainPoll> makePoll() override {
        if (!m_thread)
            return nullptr;
        auto made =
            std::make_unique<BrowserDomainPoll>(m_thread->thread(), [this](const QString& id) {
                std::lock_guard lock(m_pollMutex);
                m_pollReads.append(id);
                return m_pollReading;
            });
        poll = made.get();
        return made;
    }
    void setPollReading(BrowserDomainReading reading) {
        std::lock_guard lock(m_pollMutex);
        m_pollReading = std::move(reading);
    }
    QStringList pollReads() {
        std::lock_guard lock(m_pollMutex);
        return m_pollReads;
    }
    // One tick of the poll now, if it runs, and whatever it hands over delivered.
    void pollOnce() {
        poll->readNow();
        auto barrier = m_thread->run([] {});
        awaitTask(std::move(barrier));
        pumpEvents();
    }
    BrowserDomainPoll* poll = nullptr; // owned by the coordinator

private:
    std::unique_ptr<SerialThread> m_thread;
    std::mutex m_pollMutex;
    BrowserDomainReading m_pollReading = BrowserDomainReading::pageHasNoWebDomain();
    QStringList m_pollReads;
};

} // namespace marrowby::test
