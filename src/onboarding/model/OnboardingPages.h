#pragma once

#include "capture/WindowTitleSource.h"
#include "domain/CaptureStatus.h"
#include "onboarding/model/OnboardingModel.h"

#include <QList>
#include <QString>

namespace marrowby {

struct CapturePresentation;

// What each page of the first-run setup says. `name` is the application's display name;
// `source` says where window titles come from on this desktop (the accessibility page).
struct OnboardingPageHeader {
    QString symbol;
    QString title;
    QString detail;
    bool operator==(const OnboardingPageHeader&) const = default;
};
OnboardingPageHeader
onboardingPageHeader(OnboardingModel::Step step, bool accessGranted, const QString& name,
                     const WindowTitleSource& source = {},
                     std::optional<DesktopExtensionState> extension = std::nullopt);

struct PrivacyRow {
    bool isRecorded = false;
    QString text;
    bool operator==(const PrivacyRow&) const = default;
};
const QList<PrivacyRow>& privacyRows();

// Access counts as granted only in the granted state.
bool isAccessGranted(CapturePermissionState state);
// "Not granted", "Waiting" or "Granted".
QString permissionStatusWord(CapturePermissionState state);
// "Paused", "On" or "Off".
QString captureWord(const CapturePresentation& presentation);
// "Continue", "Continue with Less Context" or "Open Review".
QString primaryButtonTitle(OnboardingModel::Step step, bool accessGranted);
// The accessibility page's button: access is checked again (there is no settings page for it).
inline const QString kCheckAgain = QStringLiteral("Check Again");

} // namespace marrowby
