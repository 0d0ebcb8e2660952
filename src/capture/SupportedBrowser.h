#pragma once

#include "domain/RawEnum.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace marrowby {

// A browser whose page in front the browser-domain reader can ask for.
struct SupportedBrowser {
    // The desktop identity capture gives the browser's windows; also the browser's identity.
    QString bundleIdentifier;
    QString displayName;
    // The names of the page document's attributes that give its address, tried in order.
    QStringList locationExpressions;

    const QString& id() const { return bundleIdentifier; }

    // Firefox, Firefox ESR, then the Chromium family; built once on first use.
    static const QList<SupportedBrowser>& all();

    bool operator==(const SupportedBrowser&) const = default;
};

inline size_t qHash(const SupportedBrowser& browser, size_t seed = 0) {
    return qHashMulti(seed, browser.bundleIdentifier, browser.displayName,
                      browser.locationExpressions);
}

} // namespace marrowby
