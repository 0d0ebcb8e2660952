#include "capture/AccessibilitySettingsURL.h"

namespace marrowby {

const std::optional<QUrl>& accessibilitySettingsURL() {
    static const std::optional<QUrl> url = []() -> std::optional<QUrl> {
        const QUrl parsed(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?"
                                         "Privacy_Accessibility"),
                          QUrl::StrictMode);
        if (!parsed.isValid())
            return std::nullopt;
        return parsed;
    }();
    return url;
}

} // namespace marrowby
