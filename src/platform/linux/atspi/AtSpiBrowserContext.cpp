#include "platform/linux/atspi/AtSpiBrowserContext.h"

#include <QSet>
#include <QThread>
#include <algorithm>

namespace marrowby {

namespace {

// Objects come and go while a page loads; one that vanished (or no longer answers) holds
// nothing, and the look goes on without it.
bool vanished(AtSpiFailure failure) {
    return failure == AtSpiFailure::gone || failure == AtSpiFailure::failed;
}

// A browser's own controls never hold its pages; the walk does not go into them, which keeps a
// read to a few dozen calls in windows full of buttons and menus.
bool holdsNoPages(std::uint32_t role) {
    static const QSet<std::uint32_t> controls{
        11, // combo box
        27, // image
        29, // label
        31, // list
        33, // menu
        34, // menu bar
        38, // page tab list
        41, // popup menu
        43, // push button
        50, // separator
        54, // status bar
        55, // table
        61, // text
        62, // toggle button
        63, // tool bar
        64, // tool tip
        65, // tree
        79, // entry
    };
    return controls.contains(role);
}

// Enough for the deepest browser window seen, small enough that a strange tree cannot keep
// the reader busy.
constexpr int kMaxVisited = 400;

const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");

std::int32_t codeFor(AtSpiFailure failure) {
    return failure == AtSpiFailure::timedOut ? AtSpiBrowserContext::kTimedOut
                                             : AtSpiBrowserContext::kCallFailed;
}

} // namespace

AtSpiBrowserContext::AtSpiBrowserContext(QList<SupportedBrowser> supportedBrowsers,
                                         std::shared_ptr<AtSpiBus> bus,
                                         std::shared_ptr<BrowserProcessLocating> processes,
                                         FrontWindowKnowing frontWindow)
    : m_supportedBrowsers(std::move(supportedBrowsers)), m_bus(std::move(bus)),
      m_processes(std::move(processes)), m_frontWindow(std::move(frontWindow)),
      m_thread(QStringLiteral("dev.tamberwick.marrowby.browser-context")) {}

// Each task is made in its own statement: GCC 12 destroys a lambda that is created inside a
// co_await expression twice.
QCoro::Task<BrowserDomainReading> AtSpiBrowserContext::readDomain(QString bundleIdentifier) {
    auto task = m_thread.run([this, bundleIdentifier] { return readDomainNow(bundleIdentifier); });
    co_return co_await task;
}

QCoro::Task<AutomationConsent>
AtSpiBrowserContext::requestAutomationAccess(QString bundleIdentifier) {
    auto task = m_thread.run(
        [this, bundleIdentifier] { return automationConsentNow(bundleIdentifier, true); });
    co_return co_await task;
}

QCoro::Task<AutomationConsent>
AtSpiBrowserContext::automationAccessStatus(QString bundleIdentifier) {
    auto task = m_thread.run(
        [this, bundleIdentifier] { return automationConsentNow(bundleIdentifier, false); });
    co_return co_await task;
}

std::unique_ptr<BrowserDomainPoll> AtSpiBrowserContext::makePoll() {
    // The poll's reads run on this reader's thread, which ends only with the reader.
    return std::make_unique<BrowserDomainPoll>(
        m_thread.thread(),
        [this](const QString& bundleIdentifier) { return readDomainNow(bundleIdentifier); });
}

AutomationConsent AtSpiBrowserContext::automationConsentNow(const QString& bundleIdentifier,
                                                            bool ask) {
    const QDeadlineTimer deadline(kConsentDeadlineMilliseconds);
    if (!m_processes->isRunning(bundleIdentifier))
        return AutomationConsent::browserNotRunning;

    const std::optional<bool> enabled = m_bus->isAccessibilityEnabled(deadline);
    if (!enabled)
        return AutomationConsent::needsConsent;
    if (!*enabled && (!ask || !m_bus->enableAccessibility(deadline)))
        return AutomationConsent::needsConsent;

    AutomationConsent answer = pagesShown(bundleIdentifier, deadline);
    // A browser that was running when the switch came on joins the bus a moment later; the
    // user asked for this, so give it that moment before calling it a refusal.
    const QDeadlineTimer joining(kJoiningMilliseconds);
    while (!*enabled && answer == AutomationConsent::denied && !joining.hasExpired()) {
        QThread::msleep(kDeadlineMilliseconds);
        answer = pagesShown(bundleIdentifier, QDeadlineTimer(kConsentDeadlineMilliseconds));
    }
    return answer;
}

AutomationConsent AtSpiBrowserContext::pagesShown(const QString& bundleIdentifier,
                                                  QDeadlineTimer deadline) {
    const AtSpiResult<QList<AtSpiObject>> found = browserApplications(bundleIdentifier, deadline);
    if (const auto* failure = std::get_if<AtSpiFailure>(&found))
        return *failure == AtSpiFailure::unreachable ? AutomationConsent::needsConsent
                                                     : AutomationConsent::denied;
    const QList<AtSpiObject>& applications = std::get<QList<AtSpiObject>>(found);
    // The page a window names is found in a handful of calls; only a browser whose windows
    // name none is walked, which in a window full of controls takes hundreds of calls.
    Found document = namedDocument(applications, deadline);
    if (!document.object && !document.failure)
        document = anyDocument(applications, deadline);
    if (document.failure == AtSpiFailure::unreachable)
        return AutomationConsent::needsConsent;
    // A browser that exposes no page, or nothing at all, keeps its pages to itself until its
    // own accessibility is on: that is a refusal, not a question still open.
    return document.object ? AutomationConsent::granted : AutomationConsent::denied;
}

AtSpiBrowserContext::Found
AtSpiBrowserContext::namedDocument(const QList<AtSpiObject>& applications,
                                   QDeadlineTimer deadline) {
    for (const AtSpiObject& application : applications) {
        const AtSpiResult<QList<AtSpiObject>> windows = m_bus->children(application, deadline);
        if (const auto* failure = std::get_if<AtSpiFailure>(&windows)) {
            if (vanished(*failure))
                continue;
            return {std::nullopt, *failure};
        }
        for (const AtSpiObject& window : std::get<QList<AtSpiObject>>(windows)) {
            const AtSpiResult<QList<AtSpiObject>> embedded = m_bus->embedded(window, deadline);
            if (const auto* failure = std::get_if<AtSpiFailure>(&embedded)) {
                if (vanished(*failure))
                    continue;
                return {std::nullopt, *failure};
            }
            // Any page counts, in front or not: what is asked is whether pages are shown to
            // accessibility tools at all.
            for (const AtSpiObject& candidate : std::get<QList<AtSpiObject>>(embedded)) {
                const AtSpiResult<std::uint32_t> role = m_bus->role(candidate, deadline);
                if (const auto* failure = std::get_if<AtSpiFailure>(&role)) {
                    if (vanished(*failure))
                        continue;
                    return {std::nullopt, *failure};
                }
                if (std::get<std::uint32_t>(role) == AtSpiRole::documentWeb)
                    return {candidate, std::nullopt};
            }
        }
    }
    return {};
}

BrowserDomainReading AtSpiBrowserContext::readDomainNow(const QString& bundleIdentifier) {
    const QDeadlineTimer deadline(kDeadlineMilliseconds);
    const QList<SupportedBrowser>& known = SupportedBrowser::all();
    const auto entry = std::find_if(known.begin(), known.end(), [&](const SupportedBrowser& b) {
        return b.bundleIdentifier == bundleIdentifier;
    });
    if (entry == known.end() || !m_supportedBrowsers.contains(*entry))
        return BrowserDomainReading::unsupportedBrowser();

    // Whether the browser runs at all is asked only when the bus has not found it: looking
    // through every process costs more than the rest of a read.
    auto unlessNotRunning = [&](BrowserDomainReading reading) {
        return m_processes->isRunning(bundleIdentifier) ? reading
                                                        : BrowserDomainReading::browserNotRunning();
    };
    const std::optional<bool> enabled = m_bus->isAccessibilityEnabled(deadline);
    if (!enabled || !*enabled)
        return unlessNotRunning(BrowserDomainReading::notDetermined());

    auto failed = [&](AtSpiFailure failure) {
        if (failure == AtSpiFailure::unreachable)
            return unlessNotRunning(BrowserDomainReading::notDetermined());
        if (failure == AtSpiFailure::gone)
            return BrowserDomainReading::browserNotRunning();
        return BrowserDomainReading::failed(codeFor(failure));
    };
    if (std::optional<BrowserDomainReading> kept = readKeptDocument(bundleIdentifier, deadline))
        return *kept;

    const std::optional<std::uint64_t> frontWindow = frontWindowNow();
    const AtSpiResult<QList<AtSpiObject>> found = browserApplications(bundleIdentifier, deadline);
    if (const auto* failure = std::get_if<AtSpiFailure>(&found))
        return failed(*failure);
    const QList<AtSpiObject>& applications = std::get<QList<AtSpiObject>>(found);
    if (applications.isEmpty())
        return unlessNotRunning(BrowserDomainReading::notAuthorized());

    const AtSpiResult<FrontWindows> front = frontWindows(applications, deadline);
    if (const auto* failure = std::get_if<AtSpiFailure>(&front))
        return failed(*failure);
    const FrontWindows& windows = std::get<FrontWindows>(front);
    Found document;
    AtSpiObject documentWindow;
    bool namedByWindow = false;
    for (const AtSpiObject& window : windows.windows) {
        document = embeddedDocument(window, deadline);
        namedByWindow = document.object.has_value();
        if (!document.object && !document.failure)
            document = findDocument(window, true, deadline);
        if (document.failure)
            return failed(*document.failure);
        if (document.object) {
            documentWindow = window;
            break;
        }
    }
    if (!document.object) {
        // Nothing web in front: a window without a page, or a browser that shows none at all.
        const Found any = anyDocument(applications, deadline);
        if (any.failure)
            return failed(*any.failure);
        return any.object ? BrowserDomainReading::pageHasNoWebDomain()
                          : BrowserDomainReading::notAuthorized();
    }

    std::int32_t lastCode = kCallFailed;
    for (const QString& attribute : entry->locationExpressions) {
        const AtSpiResult<QString> answer =
            m_bus->documentAttribute(*document.object, attribute, deadline);
        if (const auto* address = std::get_if<QString>(&answer)) {
            if (address->trimmed().isEmpty()) {
                lastCode = kNoAddress;
                continue;
            }
            m_kept = Kept{bundleIdentifier, frontWindow,   documentWindow, windows.active,
                          *document.object, namedByWindow, attribute};
            return readingOfAddress(*address);
        }
        lastCode = codeFor(std::get<AtSpiFailure>(answer));
    }
    return BrowserDomainReading::failed(lastCode);
}

std::optional<std::uint64_t> AtSpiBrowserContext::frontWindowNow() const {
    return m_frontWindow ? m_frontWindow() : std::nullopt;
}

BrowserDomainReading AtSpiBrowserContext::readingOfAddress(const QString& address) {
    // Only the host survives this line; the address itself goes no further.
    if (auto domain = BrowserDomain::fromURLText(address))
        return BrowserDomainReading::domain(std::move(*domain));
    return BrowserDomainReading::pageHasNoWebDomain();
}

std::optional<BrowserDomainReading>
AtSpiBrowserContext::readKeptDocument(const QString& bundleIdentifier, QDeadlineTimer deadline) {
    if (!m_kept)
        return std::nullopt;
    // Another browser, or another window in front (another browser process comes with one):
    // what was found is no guide.
    if (m_kept->bundleIdentifier != bundleIdentifier || m_kept->frontWindow != frontWindowNow()) {
        m_kept.reset();
        return std::nullopt;
    }
    // A call that ran out of time says nothing of the page: the read fails as a walk would,
    // and the kept objects stay for the next one. Every other failure means they are gone.
    std::optional<BrowserDomainReading> outcome;
    auto holds = [&](const auto& answer) {
        if (const auto* failure = std::get_if<AtSpiFailure>(&answer)) {
            if (*failure == AtSpiFailure::timedOut)
                outcome = BrowserDomainReading::failed(kTimedOut);
            else
                m_kept.reset();
            return false;
        }
        return true;
    };
    if (!m_kept->frontWindow) {
        // Nobody else knows the window in front: the window says whether it still is.
        const AtSpiResult<std::uint64_t> states = m_bus->states(m_kept->window, deadline);
        if (!holds(states))
            return outcome;
        const std::uint64_t bits = std::get<std::uint64_t>(states);
        const bool front = m_kept->windowWasActive ? hasState(bits, AtSpiState::active)
                                                   : hasState(bits, AtSpiState::showing);
        if (!front || hasState(bits, AtSpiState::defunct) ||
            hasState(bits, AtSpiState::iconified)) {
            m_kept.reset();
            return std::nullopt;
        }
    }
    if (m_kept->namedByWindow) {
        // A page left behind by a tab switch or a new page may still say it shows, with its
        // old address: only the window's naming tells which page is in front.
        const AtSpiResult<QList<AtSpiObject>> named = m_bus->embedded(m_kept->window, deadline);
        if (!holds(named))
            return outcome;
        if (!std::get<QList<AtSpiObject>>(named).contains(m_kept->document)) {
            m_kept.reset();
            return std::nullopt;
        }
    } else {
        const AtSpiResult<std::uint64_t> states = m_bus->states(m_kept->document, deadline);
        if (!holds(states))
            return outcome;
        const std::uint64_t bits = std::get<std::uint64_t>(states);
        if (hasState(bits, AtSpiState::defunct) || !hasState(bits, AtSpiState::showing)) {
            m_kept.reset();
            return std::nullopt;
        }
    }
    const AtSpiResult<QString> answer =
        m_bus->documentAttribute(m_kept->document, m_kept->attribute, deadline);
    if (!holds(answer))
        return outcome;
    const QString& address = std::get<QString>(answer);
    if (address.trimmed().isEmpty()) {
        // A page between two addresses: the walk tries every attribute again.
        m_kept.reset();
        return std::nullopt;
    }
    return readingOfAddress(address);
}

AtSpiResult<QList<AtSpiObject>>
AtSpiBrowserContext::browserApplications(const QString& bundleIdentifier, QDeadlineTimer deadline) {
    const AtSpiResult<QList<AtSpiObject>> registered = m_bus->applications(deadline);
    if (std::holds_alternative<AtSpiFailure>(registered))
        return registered;
    QList<AtSpiObject> ours;
    for (const AtSpiObject& application : std::get<QList<AtSpiObject>>(registered)) {
        const AtSpiResult<std::int64_t> process = m_bus->processOf(application, deadline);
        if (const auto* failure = std::get_if<AtSpiFailure>(&process)) {
            // An application that left while we looked is simply not among them.
            if (vanished(*failure))
                continue;
            return *failure;
        }
        if (m_processes->belongsTo(std::get<std::int64_t>(process), bundleIdentifier))
            ours.append(application);
    }
    return ours;
}

AtSpiBrowserContext::Found AtSpiBrowserContext::embeddedDocument(const AtSpiObject& window,
                                                                 QDeadlineTimer deadline) {
    const AtSpiResult<QList<AtSpiObject>> embedded = m_bus->embedded(window, deadline);
    if (const auto* failure = std::get_if<AtSpiFailure>(&embedded)) {
        if (vanished(*failure))
            return {};
        return {std::nullopt, *failure};
    }
    for (const AtSpiObject& candidate : std::get<QList<AtSpiObject>>(embedded)) {
        const Found document = showingDocument(candidate, deadline);
        if (document.object || document.failure)
            return document;
    }
    return {};
}

AtSpiBrowserContext::Found AtSpiBrowserContext::showingDocument(const AtSpiObject& object,
                                                                QDeadlineTimer deadline) {
    const AtSpiResult<std::uint32_t> role = m_bus->role(object, deadline);
    if (const auto* failure = std::get_if<AtSpiFailure>(&role)) {
        if (vanished(*failure))
            return {};
        return {std::nullopt, *failure};
    }
    if (std::get<std::uint32_t>(role) != AtSpiRole::documentWeb)
        return {};
    const AtSpiResult<std::uint64_t> states = m_bus->states(object, deadline);
    if (const auto* failure = std::get_if<AtSpiFailure>(&states)) {
        if (vanished(*failure))
            return {};
        return {std::nullopt, *failure};
    }
    const std::uint64_t bits = std::get<std::uint64_t>(states);
    if (hasState(bits, AtSpiState::defunct) || !hasState(bits, AtSpiState::showing))
        return {};
    return {object, std::nullopt};
}

AtSpiResult<AtSpiBrowserContext::FrontWindows>
AtSpiBrowserContext::frontWindows(const QList<AtSpiObject>& applications, QDeadlineTimer deadline) {
    QList<AtSpiObject> showing;
    for (const AtSpiObject& application : applications) {
        const AtSpiResult<QList<AtSpiObject>> windows = m_bus->children(application, deadline);
        if (const auto* failure = std::get_if<AtSpiFailure>(&windows)) {
            if (vanished(*failure))
                continue;
            return *failure;
        }
        for (const AtSpiObject& window : std::get<QList<AtSpiObject>>(windows)) {
            const AtSpiResult<std::uint64_t> states = m_bus->states(window, deadline);
            if (const auto* failure = std::get_if<AtSpiFailure>(&states)) {
                if (vanished(*failure))
                    continue;
                return *failure;
            }
            const std::uint64_t bits = std::get<std::uint64_t>(states);
            if (hasState(bits, AtSpiState::defunct) || hasState(bits, AtSpiState::iconified))
                continue;
            if (hasState(bits, AtSpiState::active))
                return FrontWindows{{window}, true};
            if (hasState(bits, AtSpiState::showing))
                showing.append(window);
        }
    }
    return FrontWindows{showing, false};
}

AtSpiBrowserContext::Found AtSpiBrowserContext::findDocument(const AtSpiObject& root,
                                                             bool showingOnly,
                                                             QDeadlineTimer deadline) {
    // Breadth first: the page in front sits a few levels below its window, far shallower than
    // most of the window's controls.
    QList<AtSpiObject> queue{root};
    int visited = 0;
    for (qsizetype next = 0; next < queue.size() && visited < kMaxVisited; ++next, ++visited) {
        const AtSpiObject object = queue.at(next);
        if (next > 0) {
            const AtSpiResult<std::uint32_t> role = m_bus->role(object, deadline);
            if (const auto* failure = std::get_if<AtSpiFailure>(&role)) {
                if (vanished(*failure))
                    continue;
                return {std::nullopt, *failure};
            }
            const std::uint32_t value = std::get<std::uint32_t>(role);
            if (holdsNoPages(value))
                continue;
            if (showingOnly || value == AtSpiRole::documentWeb) {
                const AtSpiResult<std::uint64_t> states = m_bus->states(object, deadline);
                if (const auto* failure = std::get_if<AtSpiFailure>(&states)) {
                    if (vanished(*failure))
                        continue;
                    return {std::nullopt, *failure};
                }
                const std::uint64_t bits = std::get<std::uint64_t>(states);
                if (hasState(bits, AtSpiState::defunct))
                    continue;
                if (showingOnly && !hasState(bits, AtSpiState::showing))
                    continue;
            }
            // A page's own content is never walked: the document is all we need of it.
            if (value == AtSpiRole::documentWeb)
                return {object, std::nullopt};
        }
        const AtSpiResult<QList<AtSpiObject>> children = m_bus->children(object, deadline);
        if (const auto* failure = std::get_if<AtSpiFailure>(&children)) {
            if (vanished(*failure))
                continue;
            return {std::nullopt, *failure};
        }
        for (const AtSpiObject& child : std::get<QList<AtSpiObject>>(children)) {
            // A child the application does not expose (yet) is named by the null path.
            if (child.path != kNullPath)
                queue.append(child);
        }
    }
    return {};
}

AtSpiBrowserContext::Found AtSpiBrowserContext::anyDocument(const QList<AtSpiObject>& applications,
                                                            QDeadlineTimer deadline) {
    for (const AtSpiObject& application : applications) {
        const Found document = findDocument(application, false, deadline);
        if (document.object || document.failure)
            return document;
    }
    return {};
}

} // namespace marrowby
