#include "settings/model/CaptureSettingsTexts.h"

namespace marrowby::CaptureSettingsTexts {

QString applicationContextDetail(const QString& appName) {
    return QStringLiteral("Always on. ") + appName +
           QStringLiteral(" needs it to know what you were working in.");
}

const QList<BrowserContextChoice>& browserContextChoices() {
    static const QList<BrowserContextChoice> choices{{QStringLiteral("Off"), false},
                                                     {QStringLiteral("Domain only"), true}};
    return choices;
}

QString accessibilityStatusText(CapturePermissionState permission, bool retainsTitleContext,
                                const WindowTitleSource& source) {
    return accessibilityRecordingText(permission, retainsTitleContext) + u' ' +
           windowTitleSourceText(source, permission == CapturePermissionState::granted);
}

QString accessibilityRecordingText(CapturePermissionState permission, bool retainsTitleContext) {
    const QString notRecorded = QStringLiteral("Window and document titles aren't recorded.");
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
