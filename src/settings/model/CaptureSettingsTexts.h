#pragma once

#include "capture/BrowserContextState.h"
#include "domain/CaptureStatus.h"

#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// What the capture settings say, for the rows that hold no state of their own.
namespace CaptureSettingsTexts {

QString applicationContextDetail(const QString& appName);
inline const QString kTitlesDetail =
    QStringLiteral("Needs Accessibility. Adds what you were reading or writing.");
inline const QString kBrowserDetail = QStringLiteral("The site's domain at most — never the page.");

// The browser context menu: "Off" (false) then "Domain only" (true).
struct BrowserContextChoice {
    QString title;
    bool enabled = false;
};
const QList<BrowserContextChoice>& browserContextChoices();

// What the desktop or the browser still needs where browser context cannot work yet; nothing
// while it is off or working. `enabled` is the preference: while it is on, browser context
// starts working by itself once the need is met, without choosing "Domain only" again.
// `browserRunning` is the state's detail: whether any supported browser was running when it
// was found.
std::optional<QString> browserContextReason(BrowserContextState state, bool enabled,
                                            bool browserRunning);

// The accessibility row's detail: whether window and document titles are really being
// recorded, which needs both access and the titles switch. (Where titles come from on this
// desktop, or why they cannot be read here, is `windowTitleSourceText`, shown in full below
// the row.)
QString accessibilityStatusText(CapturePermissionState permission, bool retainsTitleContext);

} // namespace CaptureSettingsTexts

} // namespace marrowby
