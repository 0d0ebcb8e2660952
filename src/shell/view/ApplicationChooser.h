#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace marrowby {

// Lets the user pick an installed application's desktop file for a rule condition and gives
// its identifier; nothing when the user cancels or the file is not an application entry.
// Runs modally; the file is only read, never run.
std::optional<QString> chooseApplicationBundleIdentifier(QWidget* parent = nullptr);

} // namespace marrowby
