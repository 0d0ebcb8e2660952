#include "capture/RunningApplication.h"

#include "domain/CaptureText.h"

namespace marrowby {

std::optional<FrontmostApplicationSnapshot> frontmostSnapshot(const RunningApplication& application,
                                                              Instant at) {
    if (application.isBackgroundOnly)
        return std::nullopt;
    auto identity = applicationIdentity(application.bundleIdentifier, application.localizedName);
    if (!identity) {
        identity = ApplicationIdentity{
            QStringLiteral("unknown"),
            application.localizedName.value_or(QStringLiteral("Unknown application"))};
    }
    return FrontmostApplicationSnapshot{std::move(*identity), application.processIdentifier, at};
}

} // namespace marrowby
