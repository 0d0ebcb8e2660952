#pragma once

#include <QString>
#include <optional>

namespace marrowby {

// The identifier of the application a chosen desktop file describes: its desktop-file id (the
// path below an "applications" folder, "/" turned into "-"), or its file name when it lies
// elsewhere, so a choice agrees with what capture records. Nothing when the file is not a
// readable application entry. The file is only read, never run.
std::optional<QString> bundleIdentifierOfDesktopFile(const QString& path);

} // namespace marrowby
