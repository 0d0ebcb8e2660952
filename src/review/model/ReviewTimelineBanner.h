#pragma once

#include "domain/CaptureStatus.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace marrowby {

class ReviewWorkspace;

// A banner above the timeline's rows saying why the day may look incomplete, or what a command
// just refused, with the one button that deals with it.
struct ReviewTimelineBanner {
    enum class Kind { limitedContext, capturePaused, commandNotice };

    Kind kind = Kind::commandNotice;
    QString symbol;
    QString title;
    std::optional<QString> detail; // a second, quieter line
    QString buttonTitle;

    // In order: capture running without window access, capture paused, the command notice.
    // Stopped capture shows neither of the first two.
    static QList<ReviewTimelineBanner> of(const CaptureStatus& status,
                                          const std::optional<QString>& commandNotice,
                                          const QLocale& locale = QLocale(),
                                          const QTimeZone& zone = QTimeZone::systemTimeZone());

    bool operator==(const ReviewTimelineBanner&) const = default;
};

// "Capture paused until 2:30 PM." for a timed pause (time only), else "Capture paused.".
QString capturePausedText(std::optional<Instant> deadline, const QLocale& locale = QLocale(),
                          const QTimeZone& zone = QTimeZone::systemTimeZone());

// The notice banner's "OK": empties the workspace's command notice and the model's correction
// and edit notices, in that order.
void dismissReviewNotices(ReviewWorkspace& workspace);

} // namespace marrowby
