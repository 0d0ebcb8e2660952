/*
 * Builds the fixed sentences the capture settings rows show from the capture and permission states
 * passed in; each function reads only its arguments, except the browser menu, which is one list
 * built on first call and shared by every caller.
 */
#include "settings/model/CaptureSettingsTexts.h"

namespace marrowby::CaptureSettingsTexts {

QString applicationContextDetail(const QString& appName) {
    return QStringLiteral("Always on. ") + appName +
           QStringLiteral(" needs it to know what you were working in.");
}

const QList<BrowserContextChoice>& browserContextChoices() {
    // The list is built once and returned by reference; its order is the menu's order, so index 0
    // is "Off" and index 1 is "Domain only".
    static const QList<BrowserContextChoice> choices{{QStringLiteral("Off"), false},
                                                     {QStringLiteral("Domain only"), true}};
    return choices;
}

std::optional<QString> browserContextReason(BrowserContextState state, bool enabled,
                                            bool browserRunning) {
    const QString browsers = QStringLiteral("Firefox, Chromium, Google Chrome, Brave, Microsoft "
                                            "Edge or Vivaldi");
    // Appended to the needsPermission and denied sentences; empty while the preference is on, so
    // those sentences then end at the cause.
    const QString chooseAgain =
        enabled ? QString() : QStringLiteral(" Then choose Domain only again.");
    // off and active break out to the std::nullopt after the switch, which also answers any state
    // value outside the listed cases.
    switch (state) {
    case BrowserContextState::off:
    case BrowserContextState::active:
        break;
    case BrowserContextState::needsPermission:
        // With no browser open nothing else could be checked: opening one is the next step,
        // and choosing again turns the desktop's accessibility on if it is still off.
        if (!browserRunning)
            return QStringLiteral("Browser context needs ") + browsers +
                   (enabled ? QStringLiteral(" open.")
                            : QStringLiteral(" open. Open one, then choose Domain only again."));
        // A browser is running, so what is left is the desktop's accessibility; with enabled false
        // the sentence ends "... or Vivaldi open. Then choose Domain only again."
        return QStringLiteral("Browser context needs your desktop's accessibility turned on "
                              "and ") +
               browsers + QStringLiteral(" open.") + chooseAgain;
    case BrowserContextState::denied:
        return QStringLiteral("Your browser doesn't show its pages to accessibility tools yet. "
                              "Restart it now that accessibility is on; start Chromium-based "
                              "browsers with --force-renderer-accessibility.") +
               chooseAgain;
    case BrowserContextState::unavailable:
        return QStringLiteral("The browser's domain can't be read on this computer.");
    }
    return std::nullopt;
}

QString accessibilityStatusText(CapturePermissionState permission, bool retainsTitleContext) {
    const QString notRecorded = QStringLiteral("Window and document titles aren't recorded.");
    // Titles count as recorded only when access is granted and retainsTitleContext is true;
    // notGranted and revoked break out to the shared "aren't recorded" sentence, and so does
    // granted with the switch off.
    switch (permission) {
    case CapturePermissionState::granted:
        return retainsTitleContext
                   ? QStringLiteral("Window and document titles are being recorded.")
                   : notRecorded;
    case CapturePermissionState::awaitingUserAction:
        return QStringLiteral("Waiting for access to window titles to be granted.");
    case CapturePermissionState::notGranted:
    case CapturePermissionState::revoked:
        break;
    }
    return notRecorded;
}

} // namespace marrowby::CaptureSettingsTexts
