#include "domain/SupportPage.h"

namespace marrowby {

// Builds the address once on first call and returns that object.
const QUrl& supportPageURL() {
    static const QUrl url(QStringLiteral("https://tamberwick.dev/marrowby/support#menu-bar"));
    return url;
}

} // namespace marrowby
