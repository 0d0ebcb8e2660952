// The producers that turn platform streams and polls into pipeline inputs.

#include "capture/CaptureCoordinator.h"

namespace marrowby {

template <typename Element, typename MakeInput>
QCoro::Task<> CaptureCoordinator::forwardStream(std::weak_ptr<CaptureCoordinator> weak,
                                                AsyncStream<Element> stream,
                                                CancellationToken token, MakeInput makeInput) {
    // Cancelling ends the wait for the next element, which may never come.
    const auto cancellation = token.onCancel(stream.waitEnder());
    for (;;) {
        if (token.isCancelled())
            co_return;
        std::optional<Element> element = co_await stream.next();
        if (!element || token.isCancelled())
            co_return;
        auto self = weak.lock();
        if (!self)
            co_return;
        if (self->m_inputContinuation)
            self->m_inputContinuation->yield(makeInput(*element));
    }
}

QCoro::Task<std::shared_ptr<CaptureCoordinator>>
CaptureCoordinator::nextPoll(std::weak_ptr<CaptureCoordinator> weak,
                             std::shared_ptr<ContinuousClockSleeping> sleeper, double interval,
                             CancellationToken token) {
    if (token.isCancelled())
        co_return std::shared_ptr<CaptureCoordinator>();
    co_await sleeper->sleep(interval, token);
    if (token.isCancelled())
        co_return std::shared_ptr<CaptureCoordinator>();
    co_return weak.lock();
}

QCoro::Task<> CaptureCoordinator::idlePollProducer(std::weak_ptr<CaptureCoordinator> weak,
                                                   std::shared_ptr<ContinuousClockSleeping> sleeper,
                                                   double interval, CancellationToken token) {
    for (;;) {
        auto self = co_await nextPoll(weak, sleeper, interval, token);
        if (!self)
            co_return;
        if (!self->m_inputContinuation)
            continue;
        const double idleSeconds = self->m_deps.idleProvider->secondsSinceLastInput();
        const double awakeSeconds = self->m_deps.idleProvider->awakeSeconds();
        const Instant at = self->m_deps.timeSource->now();
        self->m_inputContinuation->yield(
            {PipelineInput::IdleSample{idleSeconds, awakeSeconds, at}});
    }
}

QCoro::Task<>
CaptureCoordinator::browserPollProducer(std::weak_ptr<CaptureCoordinator> weak,
                                        std::shared_ptr<ContinuousClockSleeping> sleeper,
                                        double interval, CancellationToken token) {
    for (;;) {
        if (token.isCancelled())
            co_return;
        std::optional<OneShot<Nothing>> rest;
        {
            auto self = weak.lock();
            if (!self)
                co_return;
            self->m_browserPollTicking = self->browserSamplingTarget().has_value();
            if (!self->m_browserPollTicking) {
                rest.emplace();
                self->m_browserPollWake = *rest;
            }
        }
        if (rest) {
            // No timer runs while there is nothing to sample; cancelling ends the rest too.
            const auto cancellation = token.onCancel([wake = *rest] { wake.resume({}); });
            co_await *rest;
            continue;
        }
        auto self = co_await nextPoll(weak, sleeper, interval, token);
        if (!self)
            co_return;
        co_await self->sampleBrowserDomain(token);
    }
}

void CaptureCoordinator::wakeBrowserPoll() {
    if (m_browserPoll) {
        followBrowserSamplingTarget();
        return;
    }
    if (m_browserPollWake && browserSamplingTarget())
        std::exchange(m_browserPollWake, std::nullopt)->resume({});
}

void CaptureCoordinator::followBrowserSamplingTarget() {
    // While an observation is under way its own read gives the domain; a poll read beside it
    // could be compared with what the observation is about to replace.
    const std::optional<FrontmostApplicationSnapshot> target =
        m_pendingSnapshot ? std::nullopt : browserSamplingTarget();
    if (!target || isStopped()) {
        m_browserPoll->stop();
        m_browserPollTarget.reset();
        return;
    }
    std::pair<QString, std::int32_t> key{target->identity.bundleIdentifier,
                                         target->processIdentifier};
    if (m_browserPoll->isRunning() && m_browserPollTarget == key)
        return;
    m_browserPollTarget = key;
    // The same question `frontmostStillMatches` asks, on the reader's thread before each read.
    auto stillInFront = [provider = m_deps.frontmostProvider, key] {
        const std::optional<FrontmostApplicationSnapshot> now = provider->currentSnapshot();
        return now && now->identity.bundleIdentifier == key.first &&
               now->processIdentifier == key.second;
    };
    // A reading that differs from what the coordinator holds goes through the input queue like
    // every other input, handled in order by `handleBrowserDomain`.
    auto changed = [weak = weak_from_this(),
                    bundleIdentifier = key.first](const BrowserDomainReading& reading) {
        const std::shared_ptr<CaptureCoordinator> self = weak.lock();
        if (!self || !self->m_inputContinuation)
            return;
        self->send({PipelineInput::BrowserDomain{reading, bundleIdentifier,
                                                 self->m_deps.timeSource->now()}});
    };
    m_browserPoll->start(key.first, m_browserObservationInterval, m_currentBrowserDomain,
                         std::move(stillInFront), std::move(changed));
}

void CaptureCoordinator::setCurrentBrowserDomain(std::optional<BrowserDomain> domain) {
    m_currentBrowserDomain = std::move(domain);
    if (m_browserPoll)
        m_browserPoll->hold(m_currentBrowserDomain);
}

void CaptureCoordinator::setBrowserContextEnabled(bool enabled) {
    m_browserContextEnabled = enabled;
    wakeBrowserPoll();
}

void CaptureCoordinator::startProducers() {
    std::weak_ptr<CaptureCoordinator> weak = weak_from_this();
    auto add = [this](auto makeTask) {
        CancellationToken token;
        m_producerTasks.push_back(RunningTask{makeTask(token), token});
    };
    add([&](CancellationToken token) {
        return forwardStream(weak, m_deps.frontmostProvider->activations(), token,
                             [](const FrontmostApplicationSnapshot& snapshot) {
                                 return PipelineInput{PipelineInput::Frontmost{snapshot}};
                             });
    });
    add([&](CancellationToken token) {
        return forwardStream(weak, m_deps.boundaryProvider->boundaries(), token,
                             [](const SystemBoundary& boundary) {
                                 return PipelineInput{PipelineInput::Boundary{boundary}};
                             });
    });
    add([&](CancellationToken token) {
        return idlePollProducer(weak, m_deps.sleeper, m_idlePollInterval, token);
    });
    if (m_deps.permissionMonitor) {
        add([&](CancellationToken token) {
            return forwardStream(weak, m_deps.permissionMonitor->states(), token,
                                 [](CapturePermissionState state) {
                                     return PipelineInput{PipelineInput::PermissionChanged{state}};
                                 });
        });
    }
    if (m_deps.timeZoneChanges) {
        add([&](CancellationToken token) {
            return forwardStream(weak, m_deps.timeZoneChanges->timeZoneChanges(), token,
                                 [](const TimeZoneChangeProviding::Change&) {
                                     return PipelineInput{PipelineInput::CalendarContextChanged{
                                         CalendarContext::autoUpdating()}};
                                 });
        });
    }
    // The poll on the reader's thread asks the frontmost application there before each read.
    if (m_deps.browserContext && m_deps.frontmostProvider->answersOnAnyThread() && !m_browserPoll)
        m_browserPoll = m_deps.browserContext->makePoll();
    if (m_deps.browserContext && !m_browserPoll) {
        add([&](CancellationToken token) {
            return browserPollProducer(weak, m_deps.sleeper, m_browserObservationInterval, token);
        });
    }
}

} // namespace marrowby
