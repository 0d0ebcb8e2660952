#pragma once

#include "review/model/ReviewRowContent.h"
#include "review/model/ReviewTimelineItem.h"

#include <QHash>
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

    // What a row shows besides its item: the names and folded brief activity the model
    // gives it.
    struct Inputs {
        std::optional<QString> clientName;
        std::optional<QString> projectName;
        std::optional<ReviewSourcePresentation> source; // reviewed items
        QString applicationName;                        // blocks
        std::optional<double> briefSeconds;             // evidence
        bool operator==(const Inputs&) const = default;
    };
    static Inputs inputsOf(const ReviewModel& model, const ReviewTimelineItem& item);

    static ReviewTimelineRow of(const ReviewTimelineItem& item, const Inputs& inputs,
                                const QLocale& locale, const QTimeZone& timeZone);
    static ReviewTimelineRow of(const ReviewModel& model, const ReviewTimelineItem& item,
                                const QLocale& locale, const QTimeZone& timeZone) {
        return of(item, inputsOf(model, item), locale, timeZone);
    }

    bool isSubject() const { return content.has_value(); }

    bool operator==(const ReviewTimelineRow&) const = default;
};

// The rows of the timeline, built as `ReviewTimelineRow::of` builds them; a row whose item and
// inputs are the same as at the previous build, in the same locale and time zone, is taken
// over instead of being formatted again (the day's refresh mostly changes a row or two of
// many).
class ReviewTimelineRows {
public:
    QList<ReviewTimelineRow> build(const ReviewModel& model, const QList<ReviewTimelineItem>& items,
                                   const QLocale& locale, const QTimeZone& timeZone);

private:
    struct Kept {
        ReviewTimelineItem item;
        ReviewTimelineRow::Inputs inputs;
        ReviewTimelineRow row;
    };
    QHash<QUuid, Kept> m_kept;
    QLocale m_locale;
    QTimeZone m_timeZone;
};

// "Idle · 25m", with " · brief activity 1m 5s" when brief activity is folded into the row.
QString evidenceRowCaption(const ActivitySegment& segment, std::optional<double> briefSeconds,
                           const QLocale& locale);
// "Brief activity · 45s".
QString briefActivityRowCaption(const BriefActivity& activity, const QLocale& locale);

} // namespace marrowby
