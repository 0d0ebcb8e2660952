#include "capture/SupportedBrowser.h"

namespace marrowby {

const QList<SupportedBrowser>& SupportedBrowser::all() {
    // Keyed by the desktop identities capture gives the browsers' windows. The "expressions"
    // are the document attributes that carry the page's address: Firefox names it "DocURL",
    // the Chromium family "URI".
    static const QStringList firefox{QStringLiteral("DocURL")};
    static const QStringList chromium{QStringLiteral("URI")};
    static const QList<SupportedBrowser> browsers = {
        {QStringLiteral("firefox"), QStringLiteral("Firefox"), firefox},
        {QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"), firefox},
        {QStringLiteral("chromium"), QStringLiteral("Chromium"), chromium},
        {QStringLiteral("google-chrome"), QStringLiteral("Google Chrome"), chromium},
        {QStringLiteral("brave-browser"), QStringLiteral("Brave"), chromium},
        {QStringLiteral("microsoft-edge"), QStringLiteral("Microsoft Edge"), chromium},
        {QStringLiteral("vivaldi-stable"), QStringLiteral("Vivaldi"), chromium},
    };
    return browsers;
}

} // namespace marrowby
