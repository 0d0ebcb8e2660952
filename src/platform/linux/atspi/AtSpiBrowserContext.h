#pragma once

#include "capture/BrowserDomainProviding.h"
#include "capture/SerialThread.h"
#include "platform/linux/atspi/AtSpiBus.h"
#include "platform/linux/atspi/BrowserProcesses.h"

#include <functional>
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
//
// A read keeps what it found (the window and the document showing in it, never the address),
// and the next read of the same browser asks again in two calls: whether that document is still
// the page in front (the page the window names, or, for a page found by walking, whether it
// still shows), and its address. The tree is walked again only when that document is gone or no
// longer in front (a tab switch, a new page), or the window in front is another one. A browser
// is in front for hours, and the poll asks every 3 s.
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

    // Which window the desktop has in front, as something else already knows it without asking
    // anyone (an X11 window, a compositor's window handle); nothing when that is not known.
    using FrontWindowKnowing = std::function<std::optional<std::uint64_t>()>;

    // Without `frontWindow`, a kept window is asked whether it is still the one in front, which
    // costs an unchanged read a third call.
    AtSpiBrowserContext(QList<SupportedBrowser> supportedBrowsers, std::shared_ptr<AtSpiBus> bus,
                        std::shared_ptr<BrowserProcessLocating> processes,
                        FrontWindowKnowing frontWindow = {});

    QList<SupportedBrowser> supportedBrowsers() override { return m_supportedBrowsers; }
    QCoro::Task<BrowserDomainReading> readDomain(QString bundleIdentifier) override;
    // Turns the desktop's accessibility switch on when it is off, then gives browsers already
    // running a moment to join the bus.
    QCoro::Task<AutomationConsent> requestAutomationAccess(QString bundleIdentifier) override;
    QCoro::Task<AutomationConsent> automationAccessStatus(QString bundleIdentifier) override;
    // Polls on the reader's thread, one read at a time with every other read there.
    std::unique_ptr<BrowserDomainPoll> makePoll() override;

    // The blocking steps, run on the reader's thread (and by tests directly).
    BrowserDomainReading readDomainNow(const QString& bundleIdentifier);
    AutomationConsent automationConsentNow(const QString& bundleIdentifier, bool ask);

private:
    struct Found {
        std::optional<AtSpiObject> object;
        std::optional<AtSpiFailure> failure;
    };
    struct FrontWindows {
        QList<AtSpiObject> windows;
        // Whether the window said it is the active one (then it is the only one).
        bool active = false;
    };
    // What the last read found, for the next read of the same browser. Only objects and the
    // name of the attribute that held the address: the address itself is never kept.
    struct Kept {
        QString bundleIdentifier;
        std::optional<std::uint64_t> frontWindow;
        AtSpiObject window;
        bool windowWasActive = false;
        AtSpiObject document;
        // Whether the window named the document as the page it embeds: it then names the page
        // in front after every tab switch and every new page, which a page left behind (still
        // saying it shows, with its old address) does not tell.
        bool namedByWindow = false;
        QString attribute;
    };
    // The read of the kept document; nothing when there is none or it no longer holds (then
    // it is dropped and the caller walks the tree).
    std::optional<BrowserDomainReading> readKeptDocument(const QString& bundleIdentifier,
                                                         QDeadlineTimer deadline);
    // The reading of one address answer, which goes no further than this.
    static BrowserDomainReading readingOfAddress(const QString& address);
    std::optional<std::uint64_t> frontWindowNow() const;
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
    AtSpiResult<FrontWindows> frontWindows(const QList<AtSpiObject>& applications,
                                           QDeadlineTimer deadline);
    // The first web document below `root`; with `showingOnly`, only through showing objects.
    // The slower way, for windows that name no embedded page.
    Found findDocument(const AtSpiObject& root, bool showingOnly, QDeadlineTimer deadline);
    // Whether any window of the applications holds a web document at all.
    Found anyDocument(const QList<AtSpiObject>& applications, QDeadlineTimer deadline);

    const QList<SupportedBrowser> m_supportedBrowsers;
    const std::shared_ptr<AtSpiBus> m_bus;
    const std::shared_ptr<BrowserProcessLocating> m_processes;
    const FrontWindowKnowing m_frontWindow;
    // Touched only by reads, which run one at a time.
    std::optional<Kept> m_kept;
    SerialThread m_thread;
};

} // namespace marrowby
