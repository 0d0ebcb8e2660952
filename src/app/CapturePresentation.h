#pragma once

#include "domain/CaptureStatus.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace marrowby {

// The ways the capture state is shown to the user. `limited` means capture runs without
// window access, so window and document titles are not recorded; `held` means the store does
// not accept what capture records, which waits in memory until a save succeeds.
struct CapturePresentation {
    enum class Kind { paused, active, limited, stopped, held };
    Kind kind = Kind::stopped;
    std::optional<Instant> until; // only for `paused`: when the pause ends by itself
    std::optional<CaptureSaveFailure> failure = std::nullopt; // only for `held`

    static CapturePresentation paused(std::optional<Instant> until) {
        return {Kind::paused, until};
    }
    static CapturePresentation active() { return {Kind::active, std::nullopt}; }
    static CapturePresentation limited() { return {Kind::limited, std::nullopt}; }
    static CapturePresentation stopped() { return {Kind::stopped, std::nullopt}; }
    static CapturePresentation held(CaptureSaveFailure failure) {
        return {Kind::held, std::nullopt, failure};
    }

    // Failing saves win over a pause (what is held is at risk either way), a pause over the
    // permission; running without window access is `limited`. Stopped is stopped.
    static CapturePresentation of(const CaptureStatus& status);

    // "pause.circle", "record.circle", "circle.lefthalf.filled", "stop.circle" or
    // "exclamationmark.triangle" (a pause with an end is still a pause).
    QString symbol() const;

    bool operator==(const CapturePresentation&) const = default;
};

// The sidebar's capture line: "Capture paused until 14:30" for a pause with a known end (time
// only, the locale's short format, in `zone`), else "Capture paused", "Capturing", "Work context
// is limited" or "Not capturing"; while saves fail, heldCaptureText.
QString sidebarCaptureText(const CaptureStatus& status, const QLocale& locale = QLocale(),
                           const QTimeZone& zone = QTimeZone::systemTimeZone());

// The line shown by the sidebar, the tray and the Capture menu while saves fail, e.g.
// "Recording held: store cannot be written (disk full)".
QString heldCaptureText(CaptureSaveFailure failure);
// "the disk is full", "the store or its folder is read-only", "the store reported an error".
QString saveFailureReason(CaptureSaveFailure failure);
// The longer sentence for tooltips: why, what happens to what is recorded, what to do.
QString heldCaptureExplanation(CaptureSaveFailure failure);

// Activity recorded but not yet accepted by the store.
struct UnsavedCapture {
    long segmentCount = 0;
    double seconds = 0;
};

// "9 segments, 19s of activity"; "1 segment, 2m 5s of activity".
QString unsavedCaptureAmount(const UnsavedCapture& unsaved, const QLocale& locale = QLocale());

// What a Quit chosen by the user asks first when it would lose activity.
struct QuitWarning {
    QString title;
    QString text;
    QString informativeText;
    QString keepRunningTitle;
    QString quitAnywayTitle;
    bool operator==(const QuitWarning&) const = default;
};

// A warning while saves fail and something recorded is still unsaved; none otherwise (saves
// work, nothing is held, or capture has stopped): quitting then loses nothing.
std::optional<QuitWarning> quitWarning(const CaptureStatus& status, const UnsavedCapture& unsaved,
                                       const QLocale& locale = QLocale());

} // namespace marrowby
