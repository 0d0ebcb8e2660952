#pragma once

#include "capture/AutomationConsent.h"
#include "capture/BrowserDomainPoll.h"
#include "capture/BrowserDomainReading.h"
#include "capture/SupportedBrowser.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace marrowby {

// Reads the domain of the page in front of a supported browser and checks whether this
// application may automate it. The full address never leaves `readDomain`.
class BrowserDomainProviding {
public:
    virtual ~BrowserDomainProviding() = default;

    virtual QList<SupportedBrowser> supportedBrowsers() = 0;
    // Never fails and never asks the user.
    virtual QCoro::Task<BrowserDomainReading> readDomain(QString bundleIdentifier) = 0;
    // Asks the user when the system has no answer yet.
    virtual QCoro::Task<AutomationConsent> requestAutomationAccess(QString bundleIdentifier) = 0;
    // Never asks the user.
    virtual QCoro::Task<AutomationConsent> automationAccessStatus(QString bundleIdentifier) = 0;
    // A poll that reads on the reader's own thread, for a reader whose reads block a thread of
    // its own; nothing when the reader cannot read without its caller (then the caller polls
    // through `readDomain`).
    virtual std::unique_ptr<BrowserDomainPoll> makePoll() { return nullptr; }
};

} // namespace marrowby
