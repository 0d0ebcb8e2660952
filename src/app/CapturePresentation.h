#pragma once

#include "domain/CaptureStatus.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace marrowby {

// The four ways the capture state is shown to the user. `limited` means capture runs without
// window access, so window and document titles are not recorded.
struct CapturePresentation {
    enum class Kind { paused, active, limited, stopped };
    Kind kind = Kind::stopped;
    std::optional<Instant> until; // only for `paused`: when the pause ends by itself

    static CapturePresentation paused(std::optional<Instant> until) {
        return {Kind::paused, until};
    }
    static CapturePresentation active() { return {Kind::active, std::nullopt}; }
    static CapturePresentation limited() { return {Kind::limited, std::nullopt}; }
    static CapturePresentation stopped() { return {Kind::stopped, std::nullopt}; }

    // A pause wins over the permission; running without window access is `limited`.
    static CapturePresentation of(const CaptureStatus& status);

    // "pause.circle", "record.circle", "circle.lefthalf.filled" or "stop.circle" (a pause with
    // an end is still a pause).
    QString symbol() const;

    bool operator==(const CapturePresentation&) const = default;
};

// The sidebar's capture line: "Capture paused until 14:30" for a pause with a known end (time
// only, the locale's short format, in `zone`), else "Capture paused", "Capturing", "Work context
// is limited" or "Not capturing".
QString sidebarCaptureText(const CaptureStatus& status, const QLocale& locale = QLocale(),
                           const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace marrowby
