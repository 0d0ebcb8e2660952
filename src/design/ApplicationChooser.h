#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace marrowby {

// Lets the user pick an installed application's desktop file for a rule condition and gives
// its identifier; nothing when the user cancels or the file is not an application entry.
// Runs modally; the file is only read, never run.
std::optional<QString> chooseApplicationBundleIdentifier(QWidget* parent = nullptr);

// The same chooser for several applications at once, with its own message and accept button:
// the identifiers of the chosen application entries in the order given (other files are left
// out); empty when the user cancels.
QStringList chooseApplicationBundleIdentifiers(QWidget* parent, const QString& message,
                                               const QString& acceptLabel);

} // namespace marrowby
