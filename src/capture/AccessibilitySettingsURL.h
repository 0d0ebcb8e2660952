#pragma once

#include <QUrl>
#include <optional>

namespace marrowby {

// The link the onboarding and settings screens open to show where window access is granted.
// Built once, on first use; absent only if the text does not parse.
const std::optional<QUrl>& accessibilitySettingsURL();

} // namespace marrowby
