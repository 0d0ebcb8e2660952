#include "shell/model/MenuBarState.h"

#include "domain/CaptureText.h"

namespace marrowby {

QList<MenuBarState::Row> MenuBarState::rows(const CaptureStatus& status) {
    QList<Row> rows{Row::openReview};
    rows.append(status.runtime.kind == CaptureRuntimeState::Kind::paused ? Row::resume
                                                                         : Row::pause);
    if (status.permission != CapturePermissionState::granted)
        rows.append(Row::restoreAccess);
    rows.append(Row::settings);
    rows.append(Row::quit);
    return rows;
}

QString MenuBarState::title(Row row) {
    switch (row) {
    case Row::openReview:
        return QStringLiteral("Open Review");
    case Row::pause:
        return QStringLiteral("Pause");
    case Row::resume:
        return QStringLiteral("Resume");
    case Row::restoreAccess:
        return QStringLiteral("Restore Access\u2026");
    case Row::settings:
        return QStringLiteral("Settings\u2026");
    case Row::quit:
        return QStringLiteral("Quit ") + appDisplayName();
    }
    return {};
}

} // namespace marrowby
