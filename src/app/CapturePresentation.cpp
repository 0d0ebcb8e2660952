#include "app/CapturePresentation.h"

namespace marrowby {

CapturePresentation CapturePresentation::of(const CaptureStatus& status) {
    switch (status.runtime.kind) {
    case CaptureRuntimeState::Kind::paused:
        return paused(status.runtime.until);
    case CaptureRuntimeState::Kind::active:
        return status.permission == CapturePermissionState::granted ? active() : limited();
    case CaptureRuntimeState::Kind::stopped:
        return stopped();
    }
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
    }
    return {};
}

QString sidebarCaptureText(const CaptureStatus& status, const QLocale& locale,
                           const QTimeZone& zone) {
    if (status.runtime.kind == CaptureRuntimeState::Kind::paused && status.runtime.until) {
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
    }
    return {};
}

} // namespace marrowby
