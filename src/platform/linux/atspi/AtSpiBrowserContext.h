#pragma once

#include "capture/BrowserDomainProviding.h"
#include "capture/SerialThread.h"
#include "platform/linux/atspi/AtSpiBus.h"
#include "platform/linux/atspi/BrowserProcesses.h"

#include <memory>

namespace marrowby {

// Reads the domain of the page in front of a supported browser through the desktop's
// accessibility bus: the browser's accessible application (found by its process), the document
// showing in its active window, and that document's address, which is reduced to its host at
// once; the full address is neither kept nor logged.
//
// The desktop's accessibility switch stands in for a consent prompt: without it browsers
// expose nothing, and turning it on is what asking for access does. A running browser that
// still exposes no pages refuses, in effect, until its own accessibility is on.
//
// Reads and consent checks run one at a time on the reader's own thread, and each is bounded:
// a read by `kDeadlineMilliseconds`, so a browser that hangs gives `failed`, never a stalled
// capture; a consent check, made only now and then (capture starting, the user turning browser
// context on or looking at its setting), by the longer `kConsentDeadlineMilliseconds`, so a
// browser that is merely slow to answer is not taken for one that refuses.
class AtSpiBrowserContext final : public BrowserDomainProviding {
public:
    static constexpr int kDeadlineMilliseconds = 250;
    static constexpr int kConsentDeadlineMilliseconds = 2000;
    // How long a request that has just turned the switch on waits for running browsers to
    // join the accessibility bus.
    static constexpr int kJoiningMilliseconds = 3000;
    // Failure codes: no answer in time, the document named no address, any other failed call.
    static constexpr std::int32_t kTimedOut = -1712;
    static constexpr std::int32_t kNoAddress = -1728;
    static constexpr std::int32_t kCallFailed = -1708;

    AtSpiBrowserContext(QList<SupportedBrowser> supportedBrowsers, std::shared_ptr<AtSpiBus> bus,
                        std::shared_ptr<BrowserProcessLocating> processes);

    QList<SupportedBrowser> supportedBrowsers() override { return m_supportedBrowsers; }
    QCoro::Task<BrowserDomainReading> readDomain(QString bundleIdentifier) override;
    // Turns the desktop's accessibility switch on when it is off, then gives browsers already
    // running a moment to join the bus.
    QCoro::Task<AutomationConsent> requestAutomationAccess(QString bundleIdentifier) override;
    QCoro::Task<AutomationConsent> automationAccessStatus(QString bundleIdentifier) override;

    // The blocking steps, run on the reader's thread (and by tests directly).
    BrowserDomainReading readDomainNow(const QString& bundleIdentifier);
    AutomationConsent automationConsentNow(const QString& bundleIdentifier, bool ask);

private:
    struct Found {
        std::optional<AtSpiObject> object;
        std::optional<AtSpiFailure> failure;
    };
    // Whether the browser's applications show any page on the bus.
    AutomationConsent pagesShown(const QString& bundleIdentifier, QDeadlineTimer deadline);
    // A web document some window of the applications names as the page it embeds.
    Found namedDocument(const QList<AtSpiObject>& applications, QDeadlineTimer deadline);
    // The browser's accessible applications, among the registered ones, by their processes.
    AtSpiResult<QList<AtSpiObject>> browserApplications(const QString& bundleIdentifier,
                                                        QDeadlineTimer deadline);
    // The page a window names as the one it embeds, when that is a web document showing:
    // Firefox and the Chromium family both name the tab in front so, in a handful of calls.
    Found embeddedDocument(const AtSpiObject& window, QDeadlineTimer deadline);
    Found showingDocument(const AtSpiObject& object, QDeadlineTimer deadline);
    // The window the user works in: the active one; when no window says it is active (some
    // browsers never do on a bare X server), every window showing, in order.
    AtSpiResult<QList<AtSpiObject>> frontWindows(const QList<AtSpiObject>& applications,
                                                 QDeadlineTimer deadline);
    // The first web document below `root`; with `showingOnly`, only through showing objects.
    // The slower way, for windows that name no embedded page.
    Found findDocument(const AtSpiObject& root, bool showingOnly, QDeadlineTimer deadline);
    // Whether any window of the applications holds a web document at all.
    Found anyDocument(const QList<AtSpiObject>& applications, QDeadlineTimer deadline);

    const QList<SupportedBrowser> m_supportedBrowsers;
    const std::shared_ptr<AtSpiBus> m_bus;
    const std::shared_ptr<BrowserProcessLocating> m_processes;
    SerialThread m_thread;
};

} // namespace marrowby
