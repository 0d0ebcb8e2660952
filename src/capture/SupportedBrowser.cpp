#include "capture/SupportedBrowser.h"

namespace marrowby {

const QList<SupportedBrowser>& SupportedBrowser::all() {
    static const QList<SupportedBrowser> browsers = {
        {QStringLiteral("com.apple.Safari"),
         QStringLiteral("Safari"),
         {QStringLiteral("URL of current tab of front window"),
          QStringLiteral("URL of front document")}},
        {QStringLiteral("com.google.Chrome"),
         QStringLiteral("Google Chrome"),
         {QStringLiteral("URL of active tab of front window")}},
    };
    return browsers;
}

} // namespace marrowby
