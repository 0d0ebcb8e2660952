#include "capture/RunningApplication.h"

#include "domain/CaptureText.h"

namespace marrowby {

namespace {

// The identity of an application whose window names none.
const QString kUnknownApplication = QStringLiteral("unknown");

} // namespace

std::optional<FrontmostApplicationSnapshot> frontmostSnapshot(const RunningApplication& application,
                                                              Instant at) {
    if (application.isBackgroundOnly)
        return std::nullopt;
    auto identity = applicationIdentity(application.bundleIdentifier, application.localizedName);
    if (!identity) {
        identity = ApplicationIdentity{
            kUnknownApplication,
            application.localizedName.value_or(QStringLiteral("Unknown application"))};
    }
    return FrontmostApplicationSnapshot{std::move(*identity), application.processIdentifier, at};
}

bool isStillApplicationWithoutProcess(const RunningApplication& application,
                                      const FrontmostApplicationSnapshot& snapshot) {
    if (application.processIdentifier != 0 || snapshot.processIdentifier != 0)
        return false;
    const auto now = frontmostSnapshot(application, snapshot.observedAt);
    return now && now->identity.bundleIdentifier != kUnknownApplication &&
           now->identity.bundleIdentifier == snapshot.identity.bundleIdentifier;
}

} // namespace marrowby
