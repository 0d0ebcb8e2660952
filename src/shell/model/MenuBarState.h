#pragma once

#include "app/TimedPauseOption.h"
#include "domain/CaptureStatus.h"

#include <QList>
#include <QString>

namespace marrowby {

// The rows of the tray menu and of the main window's Capture menu, decided from capture's
// status alone; the views rebuild their menus from these each time they open.
namespace MenuBarState {

enum class Row { openReview, pause, resume, restoreAccess, settings, quit };
enum class WindowRow { statusLine, pauseOrResume, pauseForLengths };

// Open Review; Resume while paused, else Pause; Check Again unless window access is
// granted; Settings…; Quit.
QList<Row> rows(const CaptureStatus& status);
QString title(Row row, const QString& appDisplayName = QStringLiteral("Marrowby"));

// The Capture menu: the status line, Pause or Resume, and "Pause for…".
QList<WindowRow> windowRows();
// "Pause" while capture is active; "Resume" while paused or stopped.
QString pauseOrResumeTitle(const CaptureStatus& status);
bool pauseOrResumePauses(const CaptureStatus& status);
inline const QString pauseForLengthsTitle = QStringLiteral("Pause for\u2026");

} // namespace MenuBarState

} // namespace marrowby
