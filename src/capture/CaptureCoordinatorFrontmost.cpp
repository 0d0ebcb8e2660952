// The frontmost application, its focused window and the browser domain it shows.

#include "capture/CaptureCoordinator.h"

#include "domain/CaptureText.h"

#include <algorithm>

namespace marrowby {

namespace {

ContextEvidence evidenceFor(const FocusedContext& context) {
    return context.isNone() ? ContextEvidence::applicationOnly
                            : ContextEvidence::applicationAndWindow;
}

// The context a window read gives: a document reference wins over the title, and a document
// that cleans to nothing falls back to the title.
FocusedContext contextOf(const FocusedWindowReading& reading) {
    if (reading.kind != FocusedWindowReading::Kind::window)
        return FocusedContext::none();
    if (reading.document) {
        if (const std::optional<QString> title = documentTitle(reading.document))
            return FocusedContext::documentTitle(*title);
    }
    if (const std::optional<QString> title = normalizedContextText(reading.title))
        return FocusedContext::windowTitle(*title);
    return FocusedContext::none();
}

} // namespace

void CaptureCoordinator::advanceAccountedThrough(Instant instant) {
    if (!m_accountedThrough || !(*m_accountedThrough > instant))
        m_accountedThrough = instant;
}

QCoro::Task<> CaptureCoordinator::observeFrontmost(FrontmostApplicationSnapshot snapshot) {
    advanceAccountedThrough(snapshot.observedAt);
    m_pendingSnapshot = snapshot;
    wakeBrowserPoll();
    const FocusedContext context = co_await readFocusedWindow(snapshot);
    const std::optional<BrowserDomain> domain = co_await browserDomainForObservation(snapshot);
    m_currentSnapshot = snapshot;
    m_pendingSnapshot.reset();
    m_currentFocusedContext = context;
    setCurrentBrowserDomain(domain);
    if (m_browserPoll)
        followBrowserSamplingTarget();
    SegmentInput input = SegmentInput::observation(ContextObservation{
        snapshot.identity, context, domain, evidenceFor(context), snapshot.observedAt});
    co_await apply(std::move(input));
}

QCoro::Task<FocusedContext>
CaptureCoordinator::readFocusedWindow(FrontmostApplicationSnapshot snapshot) {
    if (m_permission != CapturePermissionState::granted || !m_retainsTitleContext ||
        !m_deps.focusedWindowProvider)
        co_return FocusedContext::none();
    FocusedWindowReading reading =
        co_await m_deps.focusedWindowProvider->focusedWindow(snapshot, 2.0f);
    if (reading.kind == FocusedWindowReading::Kind::cannotComplete)
        reading = co_await m_deps.focusedWindowProvider->focusedWindow(snapshot, 4.0f);
    if (reading.kind == FocusedWindowReading::Kind::apiDisabled && m_deps.permissionMonitor)
        m_deps.permissionMonitor->reportAccessDisabled();
    co_return contextOf(reading);
}

std::optional<SupportedBrowser>
CaptureCoordinator::supportedBrowserFor(const QString& bundleIdentifier) const {
    if (!m_deps.browserContext)
        return std::nullopt;
    const QList<SupportedBrowser>& all = SupportedBrowser::all();
    const auto entry = std::find_if(all.begin(), all.end(), [&](const SupportedBrowser& browser) {
        return browser.bundleIdentifier == bundleIdentifier;
    });
    if (entry == all.end() || !m_deps.browserContext->supportedBrowsers().contains(*entry))
        return std::nullopt;
    return *entry;
}

QCoro::Task<std::optional<BrowserDomain>>
CaptureCoordinator::browserDomainForObservation(FrontmostApplicationSnapshot snapshot) {
    if (!m_browserContextEnabled || !m_deps.browserContext)
        co_return std::nullopt;
    const std::optional<SupportedBrowser> browser =
        supportedBrowserFor(snapshot.identity.bundleIdentifier);
    if (!browser || !frontmostStillMatches(snapshot))
        co_return std::nullopt;
    auto reader = m_deps.browserContext;
    const BrowserDomainReading reading = co_await reader->readDomain(browser->bundleIdentifier);
    if (reading.kind == BrowserDomainReading::Kind::domain)
        co_return reading.domainValue;
    co_return std::nullopt;
}

bool CaptureCoordinator::frontmostStillMatches(const FrontmostApplicationSnapshot& snapshot) const {
    const std::optional<FrontmostApplicationSnapshot> now =
        m_deps.frontmostProvider->currentSnapshot();
    return now && now->identity.bundleIdentifier == snapshot.identity.bundleIdentifier &&
           now->processIdentifier == snapshot.processIdentifier;
}

QCoro::Task<> CaptureCoordinator::observeCurrentFrontmost(Instant at) {
    if (isPaused() || m_isEvidenceBarrierActive || hasOpenSuspension())
        co_return;
    std::optional<FrontmostApplicationSnapshot> snapshot =
        m_deps.frontmostProvider->currentSnapshot();
    if (!snapshot) {
        co_await applyGap(GapReason::noObservation, at);
        co_return;
    }
    snapshot->observedAt = at;
    co_await observeFrontmost(*snapshot);
}

std::optional<FrontmostApplicationSnapshot> CaptureCoordinator::browserSamplingTarget() const {
    if (!m_browserContextEnabled || !isActive() || m_isEvidenceBarrierActive ||
        hasOpenSuspension() || !m_deps.browserContext)
        return std::nullopt;
    const std::optional<FrontmostApplicationSnapshot>& candidate =
        m_pendingSnapshot ? m_pendingSnapshot : m_currentSnapshot;
    if (!candidate || !supportedBrowserFor(candidate->identity.bundleIdentifier))
        return std::nullopt;
    return candidate;
}

QCoro::Task<> CaptureCoordinator::sampleBrowserDomain(CancellationToken token) {
    if (!m_deps.browserContext)
        co_return;
    const std::optional<FrontmostApplicationSnapshot> target = browserSamplingTarget();
    if (!target || !frontmostStillMatches(*target))
        co_return;
    auto reader = m_deps.browserContext;
    const QString bundleIdentifier = target->identity.bundleIdentifier;
    const BrowserDomainReading reading = co_await reader->readDomain(bundleIdentifier);
    if (token.isCancelled() || !m_inputContinuation)
        co_return;
    send({PipelineInput::BrowserDomain{reading, bundleIdentifier, m_deps.timeSource->now()}});
}

QCoro::Task<> CaptureCoordinator::handleBrowserDomain(BrowserDomainReading reading,
                                                      QString browserBundleIdentifier, Instant at) {
    if (isPaused() || m_isEvidenceBarrierActive || hasOpenSuspension() || !m_browserContextEnabled)
        co_return;
    if (!m_currentSnapshot ||
        m_currentSnapshot->identity.bundleIdentifier != browserBundleIdentifier)
        co_return;
    const std::optional<BrowserDomain> domain =
        reading.kind == BrowserDomainReading::Kind::domain ? reading.domainValue : std::nullopt;
    if (domain == m_currentBrowserDomain)
        co_return;
    advanceAccountedThrough(at);
    setCurrentBrowserDomain(domain);
    SegmentInput input = SegmentInput::observation(
        ContextObservation{m_currentSnapshot->identity, m_currentFocusedContext, domain,
                           evidenceFor(m_currentFocusedContext), at});
    co_await apply(std::move(input));
}

} // namespace marrowby
