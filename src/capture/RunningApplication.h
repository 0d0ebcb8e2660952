#pragma once

#include "capture/FrontmostApplicationSnapshot.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace marrowby {

// What the desktop tells us about a running application, before any cleaning.
struct RunningApplication {
    // The application identifier (desktop-file id, else window class); absent when unknown.
    std::optional<QString> bundleIdentifier;
    // The name the desktop shows for the application; absent when it has none.
    std::optional<QString> localizedName;
    std::int32_t processIdentifier = 0;
    // Background-only applications (the desktop itself, panels, docks) never count as being in
    // front.
    bool isBackgroundOnly = false;

    bool operator==(const RunningApplication&) const = default;
};

// The snapshot of `application` in front at `at`; nothing for a background-only application.
// Without a usable identifier the identity is "unknown" with the name as the desktop gives it
// (or "Unknown application").
std::optional<FrontmostApplicationSnapshot> frontmostSnapshot(const RunningApplication& application,
                                                              Instant at);

// Whether `application`, in front now, is still the application of `snapshot` when neither is
// known by a process id: the same identity, and one that names an application (windows of
// unknown applications cannot be told apart). Window titles of such applications are read only
// then, so a title never goes to another application.
bool isStillApplicationWithoutProcess(const RunningApplication& application,
                                      const FrontmostApplicationSnapshot& snapshot);

} // namespace marrowby
