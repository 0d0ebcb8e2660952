/*
 * Derives the banners above the timeline from the capture status and the command notice, formats
 * the pause text, and clears the notices that the notice banner shows. The list is rebuilt on
 * every call in a fixed order and holds zero to three banners, one of each kind at most.
 */
#include "review/model/ReviewTimelineBanner.h"

#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"

#include <QDateTime>

namespace marrowby {

QList<ReviewTimelineBanner> ReviewTimelineBanner::of(const CaptureStatus& status,
                                                     const std::optional<QString>& commandNotice,
                                                     const QLocale& locale, const QTimeZone& zone) {
    QList<ReviewTimelineBanner> banners;
    // Only active capture can show the limited-context banner; paused or stopped capture never
    // does, even without permission.
    if (status.runtime.kind == CaptureRuntimeState::Kind::active &&
        status.permission != CapturePermissionState::granted)
        banners << ReviewTimelineBanner{
            Kind::limitedContext, QStringLiteral("circle.lefthalf.filled"),
            QStringLiteral("Work context is limited"),
            QStringLiteral("Window and document titles are not being recorded."),
            // No settings page grants window access on this desktop: the button checks again.
            QStringLiteral("Check Again")};
    // The title carries the pause deadline, if any, and this banner has no detail line.
    if (status.runtime.kind == CaptureRuntimeState::Kind::paused)
        banners << ReviewTimelineBanner{Kind::capturePaused, QStringLiteral("pause.circle"),
                                        capturePausedText(status.runtime.until, locale, zone),
                                        std::nullopt, QStringLiteral("Resume")};
    // The notice text becomes the title as it is, with no detail line.
    if (commandNotice)
        banners << ReviewTimelineBanner{Kind::commandNotice,
                                        QStringLiteral("exclamationmark.triangle"), *commandNotice,
                                        std::nullopt, QStringLiteral("OK")};
    return banners;
}

QString capturePausedText(std::optional<Instant> deadline, const QLocale& locale,
                          const QTimeZone& zone) {
    if (!deadline)
        return QStringLiteral("Capture paused.");
    // Only the time of day in the given zone is shown, so a deadline on a later day shows just its
    // time.
    const QTime time = deadline->toDateTime().toTimeZone(zone).time();
    return QStringLiteral("Capture paused until ") + locale.toString(time, QLocale::ShortFormat) +
           QStringLiteral(".");
}

void dismissReviewNotices(ReviewWorkspace& workspace) {
    workspace.setCommandNotice(std::nullopt);
    // The model is reached through the workspace and must be present.
    workspace.model()->setCorrectionNotice(std::nullopt);
    workspace.model()->setEditNotice(std::nullopt);
}

} // namespace marrowby
