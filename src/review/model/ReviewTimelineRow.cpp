#include "review/model/ReviewTimelineRow.h"

#include "domain/DurationText.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewTextFormatting.h"

namespace marrowby {

ReviewTimelineRow ReviewTimelineRow::of(const ReviewModel& model, const ReviewTimelineItem& item,
                                        const QLocale& locale, const QTimeZone& timeZone) {
    ReviewTimelineRow row;
    row.id = item.id();
    row.kind = item.kind();
    row.timeRange = reviewTimeRange(item.start(), item.end(), locale, timeZone);
    if (const ReviewedWorkItem* reviewed = item.reviewedItem()) {
        row.content =
            ReviewRowContent::of(*reviewed, model.clientNameOfSubject(item),
                                 model.projectNameOfSubject(item), model.sourcePresentation(item));
    } else if (const WorkBlock* block = item.workBlock()) {
        row.content = ReviewRowContent::of(*block, model.clientNameOfSubject(item),
                                           model.projectNameOfSubject(item),
                                           model.applicationDisplayName(block->application));
    } else if (const ActivitySegment* segment = item.segment()) {
        row.caption = evidenceRowCaption(*segment, model.briefActivitySeconds(item.id()), locale);
    } else if (const BriefActivity* brief = item.brief()) {
        row.caption = briefActivityRowCaption(*brief, locale);
    }
    if (row.content) {
        row.duration = formattedDuration(row.content->end - row.content->start, locale);
        row.accessibleLabel = row.content->accessibilityLabel(locale, timeZone);
    } else {
        row.accessibleLabel = row.caption;
    }
    return row;
}

QString evidenceRowCaption(const ActivitySegment& segment, std::optional<double> briefSeconds,
                           const QLocale& locale) {
    QStringList parts{segmentKindCaption(segment),
                      formattedDuration(segment.end - segment.start, locale)};
    if (briefSeconds)
        parts << QStringLiteral("brief activity ") +
                     formattedDurationWithSeconds(*briefSeconds, locale);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString briefActivityRowCaption(const BriefActivity& activity, const QLocale& locale) {
    return briefActivityCaption(activity.duration(), locale);
}

} // namespace marrowby
