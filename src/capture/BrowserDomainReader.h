#pragma once

#include "capture/BrowserDomainProviding.h"
#include "capture/BrowserScripting.h"
#include "capture/SerialThread.h"

#include <memory>
#include <variant>

namespace marrowby {

// Reads the domain in front of a supported browser through a scripting bridge and reduces the
// browser's answer to its host at once: the full address is neither kept nor logged. Reads and
// consent checks run one at a time on the reader's own thread.
class BrowserDomainReader final : public BrowserDomainProviding {
public:
    // Script error codes the reader classifies.
    static constexpr std::int32_t kProcessNotFound = -600;
    static constexpr std::int32_t kNotPermitted = -1743;
    static constexpr std::int32_t kWouldRequireConsent = -1744;
    static constexpr std::int32_t kScriptFailed = -1708;

    BrowserDomainReader(QList<SupportedBrowser> supportedBrowsers,
                        std::shared_ptr<BrowserScripting> scripting);

    QList<SupportedBrowser> supportedBrowsers() override { return m_supportedBrowsers; }
    QCoro::Task<BrowserDomainReading> readDomain(QString bundleIdentifier) override;
    QCoro::Task<AutomationConsent> requestAutomationAccess(QString bundleIdentifier) override;
    QCoro::Task<AutomationConsent> automationAccessStatus(QString bundleIdentifier) override;

    // The script that asks a browser for one location expression.
    static QString browserScript(const QString& expression, const QString& bundleIdentifier);
    // The consent answer for the system's raw status (nothing: the target cannot be described).
    static AutomationConsent consentForStatus(std::optional<std::int32_t> status);

private:
    // The blocking steps, run on the reader's thread.
    BrowserDomainReading readDomainNow(const QString& bundleIdentifier);
    AutomationConsent automationConsent(const QString& bundleIdentifier, bool askUser);
    std::variant<QString, std::int32_t> runBrowserScript(const QString& expression,
                                                         const QString& bundleIdentifier);

    const QList<SupportedBrowser> m_supportedBrowsers;
    std::shared_ptr<BrowserScripting> m_scripting;
    SerialThread m_thread;
};

} // namespace marrowby
