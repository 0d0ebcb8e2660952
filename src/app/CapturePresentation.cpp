/*
 * Turns a capture status into what the user sees. of() picks one presentation kind from the
 * status, and symbol(), the sidebar line and the quit warning all start from that choice. A save
 * failure shows as held unless capture has stopped, and a held presentation always carries the
 * failure that of() copied into it, which callers dereference. The three failure switches list the
 * same cases and end in a generic sentence for `other`. quitWarning and heldCaptureExplanation
 * build their texts from the same reason and remedy helpers.
 */
#include "app/CapturePresentation.h"

#include "domain/DurationText.h"

namespace marrowby {

CapturePresentation CapturePresentation::of(const CaptureStatus& status) {
    // A stopped capture shows as stopped even with a save failure recorded, because nothing
    // further is being recorded. E.g. stopped with diskFull gives stopped(), while paused with
    // diskFull gives held(diskFull).
    if (status.saveFailure && status.runtime.kind != CaptureRuntimeState::Kind::stopped)
        return held(*status.saveFailure);
    switch (status.runtime.kind) {
    case CaptureRuntimeState::Kind::paused:
        return paused(status.runtime.until);
    case CaptureRuntimeState::Kind::active:
        // Only an explicit granted counts as full access; any other permission state shows as
        // limited.
        return status.permission == CapturePermissionState::granted ? active() : limited();
    case CaptureRuntimeState::Kind::stopped:
        return stopped();
    }
    // Reached only if the kind holds a value outside its enumerators; such a status shows as
    // stopped.
    return stopped();
}

QString CapturePresentation::symbol() const {
    switch (kind) {
    case Kind::paused:
        return QStringLiteral("pause.circle");
    case Kind::active:
        return QStringLiteral("record.circle");
    case Kind::limited:
        return QStringLiteral("circle.lefthalf.filled");
    case Kind::stopped:
        return QStringLiteral("stop.circle");
    case Kind::held:
        return QStringLiteral("exclamationmark.triangle");
    }
    return {};
}

QString sidebarCaptureText(const CaptureStatus& status, const QLocale& locale,
                           const QTimeZone& zone) {
    const CapturePresentation presentation = CapturePresentation::of(status);
    // of() sets failure whenever it returns held, so the dereference is defined.
    if (presentation.kind == CapturePresentation::Kind::held)
        return heldCaptureText(*presentation.failure);
    // A pause with a known end is worded from the runtime state itself, since the presentation
    // kinds carry no time. A paused status with a failing save already returned as held above.
    if (status.runtime.kind == CaptureRuntimeState::Kind::paused && status.runtime.until) {
        // The instant is converted into `zone` before the time of day is taken, and the date is
        // dropped. E.g. a pause ending at 13:30 UTC reads 14:30 in a UTC+1 zone.
        const QTime time = status.runtime.until->toDateTime().toTimeZone(zone).time();
        return QStringLiteral("Capture paused until ") +
               locale.toString(time, QLocale::ShortFormat);
    }
    switch (CapturePresentation::of(status).kind) {
    case CapturePresentation::Kind::paused:
        return QStringLiteral("Capture paused");
    case CapturePresentation::Kind::active:
        return QStringLiteral("Capturing");
    case CapturePresentation::Kind::limited:
        return QStringLiteral("Work context is limited");
    case CapturePresentation::Kind::stopped:
        return QStringLiteral("Not capturing");
    // Held has already returned above; this case only completes the switch.
    case CapturePresentation::Kind::held:
        break;
    }
    return {};
}

QString heldCaptureText(CaptureSaveFailure failure) {
    switch (failure) {
    case CaptureSaveFailure::diskFull:
        return QStringLiteral("Recording held: store cannot be written (disk full)");
    case CaptureSaveFailure::readOnly:
        return QStringLiteral("Recording held: store cannot be written (read-only)");
    // `other` falls through to the generic line after the switch.
    case CaptureSaveFailure::other:
        break;
    }
    return QStringLiteral("Recording held: store cannot be written");
}

QString saveFailureReason(CaptureSaveFailure failure) {
    switch (failure) {
    case CaptureSaveFailure::diskFull:
        return QStringLiteral("the disk is full");
    case CaptureSaveFailure::readOnly:
        return QStringLiteral("the store or its folder is read-only");
    case CaptureSaveFailure::other:
        break;
    }
    return QStringLiteral("the store reported an error");
}

namespace {

// What the user can do about it.
QString failureRemedy(CaptureSaveFailure failure) {
    switch (failure) {
    case CaptureSaveFailure::diskFull:
        return QStringLiteral("Free some space on the disk");
    case CaptureSaveFailure::readOnly:
        return QStringLiteral("Make the store's folder writable again");
    case CaptureSaveFailure::other:
        break;
    }
    return QStringLiteral("Check the store's folder and the log");
}

} // namespace

// %1 takes a reason such as "the disk is full" and %2 a remedy; the literal's own full stops turn
// both into sentences.
QString heldCaptureExplanation(CaptureSaveFailure failure) {
    return QStringLiteral("Recording is held because the local store cannot be written: %1. "
                          "What is recorded waits in memory and is saved as soon as the store "
                          "accepts it again. %2.")
        .arg(saveFailureReason(failure), failureRemedy(failure));
}

QString unsavedCaptureAmount(const UnsavedCapture& unsaved, const QLocale& locale) {
    // Only exactly one takes the singular. Zero gives "0 segments".
    const QString segments = unsaved.segmentCount == 1
                                 ? QStringLiteral("1 segment")
                                 : QStringLiteral("%1 segments").arg(unsaved.segmentCount);
    return segments + QStringLiteral(", ") + formattedDurationWithSeconds(unsaved.seconds, locale) +
           QStringLiteral(" of activity");
}

std::optional<QuitWarning> quitWarning(const CaptureStatus& status, const UnsavedCapture& unsaved,
                                       const QLocale& locale) {
    const CapturePresentation presentation = CapturePresentation::of(status);
    // No warning unless saves fail and at least one segment is unsaved. A stopped capture is never
    // held (see of()), and with zero segments quitting loses nothing.
    if (presentation.kind != CapturePresentation::Kind::held || unsaved.segmentCount <= 0)
        return std::nullopt;
    QuitWarning warning;
    warning.title = QStringLiteral("Quit Marrowby?");
    // E.g. 9 segments over 19 seconds gives "Quitting now loses 9 segments, 19s of activity that
    // could not be saved."
    warning.text = QStringLiteral("Quitting now loses %1 that could not be saved.")
                       .arg(unsavedCaptureAmount(unsaved, locale));
    warning.informativeText =
        QStringLiteral("The local store cannot be written: %1. Keep Marrowby running and what "
                       "it recorded is saved as soon as the store accepts it again. %2.")
            .arg(saveFailureReason(*presentation.failure), failureRemedy(*presentation.failure));
    warning.keepRunningTitle = QStringLiteral("Keep Running");
    warning.quitAnywayTitle = QStringLiteral("Quit Anyway");
    return warning;
}

} // namespace marrowby
