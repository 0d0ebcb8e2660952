#pragma once

#include "review/model/ReviewRowContent.h"
#include "review/model/ReviewTimelineItem.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace marrowby {

class ReviewModel;

// Everything one row of the timeline list draws, computed from the model: a subject row (a
// reviewed item or a block) with its content and duration, or a quieter one-line row (evidence,
// brief activity) with a caption. Only subject rows can be selected.
struct ReviewTimelineRow {
    QUuid id;
    ReviewTimelineItem::Kind kind = ReviewTimelineItem::Kind::block;
    QString timeRange;
    std::optional<ReviewRowContent> content; // subject rows only
    QString duration;                        // subject rows only
    QString caption;                         // evidence and brief-activity rows only
    QString accessibleLabel;

    static ReviewTimelineRow of(const ReviewModel& model, const ReviewTimelineItem& item,
                                const QLocale& locale, const QTimeZone& timeZone);

    bool isSubject() const { return content.has_value(); }

    bool operator==(const ReviewTimelineRow&) const = default;
};

// "Idle · 25m", with " · brief activity 1m 5s" when brief activity is folded into the row.
QString evidenceRowCaption(const ActivitySegment& segment, std::optional<double> briefSeconds,
                           const QLocale& locale);
// "Brief activity · 45s".
QString briefActivityRowCaption(const BriefActivity& activity, const QLocale& locale);

} // namespace marrowby
