#include "platform/linux/wayland/ActiveWindowTracker.h"

#include "capture/RunningApplication.h"

#include <vector>

namespace marrowby {

void ActiveWindowTracker::publish(std::optional<ActiveWindow> window) {
    std::vector<std::shared_ptr<Listener>> listeners;
    bool firstTitle = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return;
        const bool changed = window.has_value() != m_active.has_value() ||
                             (window && (window->hints != m_active->hints ||
                                         window->processIdentifier != m_active->processIdentifier));
        firstTitle = !changed && window && m_active->title.isEmpty() && !window->title.isEmpty();
        m_active = window;
        if (changed || firstTitle)
            for (const auto& [key, listener] : m_listeners)
                listeners.push_back(listener);
    }
    for (const auto& listener : listeners)
        listener->onChange(window, firstTitle);
}

void ActiveWindowTracker::setLive(bool live) {
    std::lock_guard lock(m_mutex);
    m_live = live && !m_ended;
    if (!m_live)
        m_active.reset();
}

void ActiveWindowTracker::end() {
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return;
        m_ended = true;
        m_live = false;
        m_active.reset();
        for (const auto& [key, listener] : m_listeners)
            listeners.push_back(listener);
        m_listeners.clear();
    }
    for (const auto& listener : listeners)
        if (listener->onEnd)
            listener->onEnd();
}

std::optional<ActiveWindow> ActiveWindowTracker::active() const {
    std::lock_guard lock(m_mutex);
    return m_active;
}

bool ActiveWindowTracker::isLive() const {
    std::lock_guard lock(m_mutex);
    return m_live;
}

int ActiveWindowTracker::addListener(ChangeListener onChange, std::function<void()> onEnd) {
    std::unique_lock lock(m_mutex);
    if (m_ended) {
        lock.unlock();
        if (onEnd)
            onEnd();
        return 0;
    }
    const int key = m_nextKey++;
    m_listeners.emplace(
        key, std::make_shared<Listener>(Listener{std::move(onChange), std::move(onEnd)}));
    return key;
}

void ActiveWindowTracker::removeListener(int key) {
    std::lock_guard lock(m_mutex);
    m_listeners.erase(key);
}

namespace {

std::optional<FrontmostApplicationSnapshot> snapshotOf(const ActiveWindow& window,
                                                       const DesktopEntryResolver& resolver,
                                                       const TimeSource& timeSource) {
    const ResolvedApplication resolved = resolver.resolve(window.hints);
    return frontmostSnapshot(RunningApplication{resolved.bundleIdentifier, resolved.displayName,
                                                window.processIdentifier, false},
                             timeSource.now());
}

} // namespace

TrackedFrontmostProvider::TrackedFrontmostProvider(
    std::shared_ptr<ActiveWindowTracker> tracker,
    std::shared_ptr<const DesktopEntryResolver> resolver,
    std::shared_ptr<const TimeSource> timeSource, std::function<void()> waitForFirstReport)
    : m_tracker(std::move(tracker)), m_resolver(std::move(resolver)),
      m_timeSource(std::move(timeSource)), m_waitForFirstReport(std::move(waitForFirstReport)) {}

std::optional<FrontmostApplicationSnapshot> TrackedFrontmostProvider::currentSnapshot() {
    if (m_waitForFirstReport)
        m_waitForFirstReport();
    const auto active = m_tracker->active();
    if (!active)
        return std::nullopt;
    return snapshotOf(*active, *m_resolver, *m_timeSource);
}

AsyncStream<FrontmostApplicationSnapshot> TrackedFrontmostProvider::activations() {
    auto [stream, continuation] = AsyncStream<FrontmostApplicationSnapshot>::make();
    // The application in front when the stream starts is the baseline: only later changes of
    // application are activations.
    struct Last {
        std::mutex mutex;
        std::optional<std::pair<ApplicationIdentity, std::int32_t>> key;
    };
    auto last = std::make_shared<Last>();
    if (auto now = currentSnapshot())
        last->key = std::pair(now->identity, now->processIdentifier);
    const int key = m_tracker->addListener(
        [last, continuation, resolver = m_resolver,
         timeSource = m_timeSource](const std::optional<ActiveWindow>& active, bool firstTitle) {
            if (!active)
                return;
            auto snapshot = snapshotOf(*active, *resolver, *timeSource);
            if (!snapshot)
                return;
            std::lock_guard lock(last->mutex);
            auto now = std::pair(snapshot->identity, snapshot->processIdentifier);
            if (last->key == now && !firstTitle)
                return;
            last->key = std::move(now);
            continuation.yield(std::move(*snapshot));
        },
        [continuation] { continuation.finish(); });
    std::weak_ptr<ActiveWindowTracker> weak = m_tracker;
    continuation.setOnTermination([weak, key] {
        if (auto tracker = weak.lock())
            tracker->removeListener(key);
    });
    return std::move(stream);
}

TrackedWindowTitleReader::TrackedWindowTitleReader(
    std::shared_ptr<ActiveWindowTracker> tracker,
    std::shared_ptr<const DesktopEntryResolver> resolver)
    : m_tracker(std::move(tracker)), m_resolver(std::move(resolver)) {}

QCoro::Task<FocusedWindowReading>
TrackedWindowTitleReader::focusedWindow(FrontmostApplicationSnapshot application, float) {
    if (!m_tracker->isLive())
        co_return FocusedWindowReading::apiDisabled();
    const auto active = m_tracker->active();
    if (!active || active->title.isEmpty())
        co_return FocusedWindowReading::unavailable();
    // The focused window of another application is not this one's focused window.
    if (application.processIdentifier != 0) {
        if (active->processIdentifier != application.processIdentifier)
            co_return FocusedWindowReading::unavailable();
    } else {
        const ResolvedApplication resolved = m_resolver->resolve(active->hints);
        if (!isStillApplicationWithoutProcess(RunningApplication{resolved.bundleIdentifier,
                                                                 resolved.displayName,
                                                                 active->processIdentifier, false},
                                              application))
            co_return FocusedWindowReading::unavailable();
    }
    co_return FocusedWindowReading::window(active->title, std::nullopt);
}

} // namespace marrowby
