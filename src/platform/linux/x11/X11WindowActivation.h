#pragma once

#include <QString>
#include <cstdint>

namespace marrowby {

// Asks the window manager (EWMH _NET_ACTIVE_WINDOW) to bring forward the windows of the
// process `processIdentifier`, as a pager would. Returns whether a window of that process was
// found; false without a display. Callers pass only checked ids (positive, not their own).
bool activateWindowsOfProcess(std::int32_t processIdentifier, const QString& displayName = {});

} // namespace marrowby
