/*
 * Each public call hands one blocking step to the reader's serial thread, and the coroutine
 * resumes with that step's result. A domain read first checks that the identifier names a browser
 * both known and configured, then that it is running, then asks for consent without prompting.
 * Only when consent is granted does it run the browser's location expressions in turn through the
 * scripting bridge. The first text answer decides the reading, reduced to its host.
 */
#include "capture/BrowserDomainReader.h"

#include <algorithm>

namespace marrowby {

BrowserDomainReader::BrowserDomainReader(QList<SupportedBrowser> supportedBrowsers,
                                         std::shared_ptr<BrowserScripting> scripting)
    : m_supportedBrowsers(std::move(supportedBrowsers)), m_scripting(std::move(scripting)),
      m_thread(QStringLiteral("dev.tamberwick.marrowby.browser-context")) {}

// Each task is made in its own statement: GCC 12 destroys a lambda that is created inside a
// co_await expression twice.
QCoro::Task<BrowserDomainReading> BrowserDomainReader::readDomain(QString bundleIdentifier) {
    // The lambda captures `this`, so the reader must outlive any step still queued on its thread;
    // the identifier is captured by value so it survives the caller's frame.
    auto task = m_thread.run([this, bundleIdentifier] { return readDomainNow(bundleIdentifier); });
    co_return co_await task;
}

QCoro::Task<AutomationConsent>
BrowserDomainReader::requestAutomationAccess(QString bundleIdentifier) {
    // Passing true lets the system ask the user when it has no answer yet;
    // `automationAccessStatus` passes false and so never prompts.
    auto task = m_thread.run(
        [this, bundleIdentifier] { return automationConsent(bundleIdentifier, true); });
    co_return co_await task;
}

QCoro::Task<AutomationConsent>
BrowserDomainReader::automationAccessStatus(QString bundleIdentifier) {
    auto task = m_thread.run(
        [this, bundleIdentifier] { return automationConsent(bundleIdentifier, false); });
    co_return co_await task;
}

// For identifier B and expression E the text is: tell application id "B" to get E.
QString BrowserDomainReader::browserScript(const QString& expression,
                                           const QString& bundleIdentifier) {
    return QStringLiteral("tell application id \"") + bundleIdentifier +
           QStringLiteral("\" to get ") + expression;
}

// No status counts as an unanswered request rather than a refusal. Every nonzero code other than
// the two named ones counts as denied, kNotPermitted included.
AutomationConsent BrowserDomainReader::consentForStatus(std::optional<std::int32_t> status) {
    if (!status)
        return AutomationConsent::needsConsent;
    switch (*status) {
    case 0:
        return AutomationConsent::granted;
    case kWouldRequireConsent:
        return AutomationConsent::needsConsent;
    case kProcessNotFound:
        return AutomationConsent::browserNotRunning;
    default:
        return AutomationConsent::denied;
    }
}

AutomationConsent BrowserDomainReader::automationConsent(const QString& bundleIdentifier,
                                                         bool askUser) {
    return consentForStatus(m_scripting->automationPermissionStatus(bundleIdentifier, askUser));
}

std::variant<QString, std::int32_t>
BrowserDomainReader::runBrowserScript(const QString& expression, const QString& bundleIdentifier) {
    return m_scripting->runScript(browserScript(expression, bundleIdentifier));
}

BrowserDomainReading BrowserDomainReader::readDomainNow(const QString& bundleIdentifier) {
    const auto& known = SupportedBrowser::all();
    const auto entry = std::find_if(known.begin(), known.end(), [&](const SupportedBrowser& b) {
        return b.bundleIdentifier == bundleIdentifier;
    });
    // The full known list supplies the location expressions, so an identifier must be in it and
    // also among the browsers this reader was built with.
    if (entry == known.end() || !m_supportedBrowsers.contains(*entry))
        return BrowserDomainReading::unsupportedBrowser();
    if (!m_scripting->isApplicationRunning(bundleIdentifier))
        return BrowserDomainReading::browserNotRunning();

    // Consent is only checked here, never requested, so reading a domain never prompts the user.
    switch (automationConsent(bundleIdentifier, false)) {
    case AutomationConsent::denied:
        return BrowserDomainReading::notAuthorized();
    case AutomationConsent::needsConsent:
        return BrowserDomainReading::notDetermined();
    case AutomationConsent::browserNotRunning:
        return BrowserDomainReading::browserNotRunning();
    case AutomationConsent::granted:
        break;
    }

    // Starting at kScriptFailed means a browser with no location expressions still yields a failed
    // reading with that code.
    std::int32_t lastCode = kScriptFailed;
    for (const QString& expression : entry->locationExpressions) {
        const auto answer = runBrowserScript(expression, bundleIdentifier);
        // A text answer ends the loop whether or not it holds a domain; later expressions are
        // tried only after an error code.
        if (const auto* address = std::get_if<QString>(&answer)) {
            // Only the host survives this line; the address itself goes no further.
            if (auto domain = BrowserDomain::fromURLText(*address))
                return BrowserDomainReading::domain(std::move(*domain));
            return BrowserDomainReading::pageHasNoWebDomain();
        }
        const std::int32_t code = std::get<std::int32_t>(answer);
        // Consent and process errors stop at once. Any other code is remembered and the next
        // expression is tried, so `failed` carries the last expression's code.
        switch (code) {
        case kWouldRequireConsent:
            return BrowserDomainReading::notDetermined();
        case kNotPermitted:
            return BrowserDomainReading::notAuthorized();
        case kProcessNotFound:
            return BrowserDomainReading::browserNotRunning();
        default:
            lastCode = code;
        }
    }
    return BrowserDomainReading::failed(lastCode);
}

} // namespace marrowby
