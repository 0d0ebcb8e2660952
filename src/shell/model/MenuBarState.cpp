/*
 * Maps capture status to the tray menu's rows and titles, and to the Pause or Resume title of the
 * Capture menu.
 */
#include "shell/model/MenuBarState.h"

namespace marrowby::MenuBarState {

QList<Row> rows(const CaptureStatus& status) {
    QList<Row> rows{Row::openReview};
    // Only the paused kind gives Resume; every other runtime kind gives Pause.
    rows.append(status.runtime.kind == CaptureRuntimeState::Kind::paused ? Row::resume
                                                                         : Row::pause);
    // Any permission state other than granted adds Check Again.
    if (status.permission != CapturePermissionState::granted)
        rows.append(Row::restoreAccess);
    rows.append({Row::settings, Row::quit});
    return rows;
}

QString title(Row row, const QString& appDisplayName) {
    switch (row) {
    case Row::openReview:
        return QStringLiteral("Open Review");
    case Row::pause:
        return QStringLiteral("Pause");
    case Row::resume:
        return QStringLiteral("Resume");
    case Row::restoreAccess:
        // No settings page grants window access here: the row checks access again.
        return QStringLiteral("Check Again");
    case Row::settings:
        return QStringLiteral("Settings\u2026");
    case Row::quit:
        return QStringLiteral("Quit ") + appDisplayName;
    }
    // Reached only for a value outside the enum's cases, and gives an empty title.
    return {};
}

QList<WindowRow> windowRows() {
    return {WindowRow::statusLine, WindowRow::pauseOrResume, WindowRow::pauseForLengths};
}

bool pauseOrResumePauses(const CaptureStatus& status) {
    // Only the active kind pauses; every other kind gets Resume.
    return status.runtime.kind == CaptureRuntimeState::Kind::active;
}

QString pauseOrResumeTitle(const CaptureStatus& status) {
    return pauseOrResumePauses(status) ? QStringLiteral("Pause") : QStringLiteral("Resume");
}

} // namespace marrowby::MenuBarState
