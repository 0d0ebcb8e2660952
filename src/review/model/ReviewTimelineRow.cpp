/*
 * Turns timeline items into display rows. `inputsOf` gathers from the model the names and
 * brief-activity seconds a row depends on, and `of` formats a row from an item plus those inputs.
 * `ReviewTimelineRows::build` reuses a row when its item and inputs match those of the previous
 * build; its cache is keyed by item identifier and emptied whenever the locale or time zone
 * changes, since every formatted string depends on both. The two caption helpers format the
 * one-line evidence and brief-activity rows.
 */
#include "review/model/ReviewTimelineRow.h"

#include "domain/DurationText.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewTextFormatting.h"

#include <QSet>

namespace marrowby {

// Only the fields the item's kind draws are filled and the rest stay empty, so the Inputs of any
// two brief-activity rows compare equal and their reuse rests on the item alone.
ReviewTimelineRow::Inputs ReviewTimelineRow::inputsOf(const ReviewModel& model,
                                                      const ReviewTimelineItem& item) {
    Inputs inputs;
    if (item.reviewedItem()) {
        inputs.clientName = model.clientNameOfSubject(item);
        inputs.projectName = model.projectNameOfSubject(item);
        inputs.source = model.sourcePresentation(item);
    } else if (const WorkBlock* block = item.workBlock()) {
        inputs.clientName = model.clientNameOfSubject(item);
        inputs.projectName = model.projectNameOfSubject(item);
        inputs.applicationName = model.applicationDisplayName(block->application);
    } else if (item.segment()) {
        // Only evidence segments carry folded brief activity, looked up in the model by the
        // segment's identifier.
        inputs.briefSeconds = model.briefActivitySeconds(item.id());
    }
    return inputs;
}

ReviewTimelineRow ReviewTimelineRow::of(const ReviewTimelineItem& item, const Inputs& inputs,
                                        const QLocale& locale, const QTimeZone& timeZone) {
    ReviewTimelineRow row;
    row.id = item.id();
    row.kind = item.kind();
    // Every kind gets a time range; the branches below fill either content or caption, never both.
    row.timeRange = reviewTimeRange(item.start(), item.end(), locale, timeZone);
    if (const ReviewedWorkItem* reviewed = item.reviewedItem()) {
        row.content =
            ReviewRowContent::of(*reviewed, inputs.clientName, inputs.projectName, inputs.source);
    } else if (const WorkBlock* block = item.workBlock()) {
        row.content = ReviewRowContent::of(*block, inputs.clientName, inputs.projectName,
                                           inputs.applicationName);
    } else if (const ActivitySegment* segment = item.segment()) {
        row.caption = evidenceRowCaption(*segment, inputs.briefSeconds, locale);
    } else if (const BriefActivity* brief = item.brief()) {
        row.caption = briefActivityRowCaption(*brief, locale);
    }
    // A subject row's duration is measured from its content's own start and end, and its label
    // comes from the content; other rows read their caption aloud.
    if (row.content) {
        row.duration = formattedDuration(row.content->end - row.content->start, locale);
        row.accessibleLabel = row.content->accessibilityLabel(locale, timeZone);
    } else {
        row.accessibleLabel = row.caption;
    }
    return row;
}

QList<ReviewTimelineRow> ReviewTimelineRows::build(const ReviewModel& model,
                                                   const QList<ReviewTimelineItem>& items,
                                                   const QLocale& locale,
                                                   const QTimeZone& timeZone) {
    // All kept rows were formatted for the old locale and zone, so none of them may be reused
    // after a change.
    if (locale != m_locale || timeZone != m_timeZone) {
        m_kept.clear();
        m_locale = locale;
        m_timeZone = timeZone;
    }
    QList<ReviewTimelineRow> rows;
    rows.reserve(items.size());
    for (const ReviewTimelineItem& item : items) {
        ReviewTimelineRow::Inputs inputs = ReviewTimelineRow::inputsOf(model, item);
        // An identifier match alone is not enough: a block whose client or project name changed
        // brings different inputs and is formatted again.
        const auto kept = m_kept.find(item.id());
        if (kept != m_kept.end() && kept->item == item && kept->inputs == inputs) {
            rows << kept->row;
            // The equal item the model holds now: the lists of the one it replaced go with it.
            kept->item = item;
            continue;
        }
        rows << ReviewTimelineRow::of(item, inputs, locale, timeZone);
        // Inserting replaces any earlier entry for this identifier; constLast() is the row just
        // appended.
        m_kept.insert(item.id(), Kept{item, std::move(inputs), rows.constLast()});
    }
    // Rows no longer shown are let go (the day's refresh mostly removes none).
    if (m_kept.size() != rows.size()) {
        QSet<QUuid> shown;
        for (const ReviewTimelineRow& row : std::as_const(rows))
            shown.insert(row.id);
        m_kept.removeIf([&shown](const auto& kept) { return !shown.contains(kept.key()); });
    }
    return rows;
}

QString evidenceRowCaption(const ActivitySegment& segment, std::optional<double> briefSeconds,
                           const QLocale& locale) {
    QStringList parts{segmentKindCaption(segment),
                      formattedDuration(segment.end - segment.start, locale)};
    // The brief part is added whenever a value is present, even a value of zero.
    if (briefSeconds)
        parts << QStringLiteral("brief activity ") +
                     formattedDurationWithSeconds(*briefSeconds, locale);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString briefActivityRowCaption(const BriefActivity& activity, const QLocale& locale) {
    // Same text as the brief-activity caption elsewhere, taken from the activity's duration.
    return briefActivityCaption(activity.duration(), locale);
}

} // namespace marrowby
