#pragma once

#include "domain/CaptureStatus.h"

#include <QList>
#include <QString>

namespace marrowby {

// The capture menu's action rows, shared by the tray menu, the sidebar's capture line and the
// window's Capture menu.
struct MenuBarState {
    enum class Row { openReview, pause, resume, restoreAccess, settings, quit };

    // "Open Review", then "Resume" while paused or "Pause" otherwise, "Restore Access…" while
    // window access is not granted, then "Settings…" and "Quit".
    static QList<Row> rows(const CaptureStatus& status);
    // The row's title; "Quit " is followed by the application's name.
    static QString title(Row row);
};

} // namespace marrowby
