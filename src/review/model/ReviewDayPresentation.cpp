/*
 * Turns the model's reviewed day into the texts and states the review screen shows: title,
 * subtitle caption, day state, which content fills the screen, and the explanations under the
 * empty states. `state()` and `content()` test their cases in a fixed order, and the first match
 * wins. `subtitle()` joins the day state, the summary's unresolved count and observed seconds, and
 * the assigned seconds summed over the model's subjects.
 */
#include "review/model/ReviewDayPresentation.h"

#include "domain/CaptureText.h"
#include "domain/DurationText.h"
#include "domain/SkeletonDateText.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewTextFormatting.h"

#include <QTimeZone>
#include <algorithm>

namespace marrowby::review_day {

namespace {

// Joins the caption's parts with a spaced middle dot.
const QString kSeparator = QStringLiteral(" \u00B7 ");

QString stateWord(ReviewDayState state) {
    switch (state) {
    case ReviewDayState::needsReview:
        return QStringLiteral("Needs review");
    case ReviewDayState::readyToBill:
        return QStringLiteral("Ready to bill");
    case ReviewDayState::changedSinceExport:
        return QStringLiteral("Changed since export");
    }
    // Reached only for a value outside the enumeration, which yields empty text.
    return {};
}

bool countsAsAssigned(const ReviewSubject& subject) {
    // A subject without a block is a reviewed item and always counts. An ignored block counts with
    // either the user's or the rules' assignment. Otherwise the user's assignment counts, and the
    // rules' counts only while no rules conflict.
    const WorkBlock* block = subject.block();
    if (!block)
        return true;
    if (block->review.isIgnored)
        return block->review.assignment || block->attribution.assignment;
    if (block->review.assignment)
        return true;
    return block->attribution.assignment && block->attribution.conflictingRuleIDs.isEmpty();
}

} // namespace

QTimeZone timeZone(const LocalDay& day) {
    QTimeZone zone(day.timeZoneIdentifier.toUtf8());
    // An identifier this system does not know falls back to the system zone instead of an invalid
    // one.
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

QString title(const LocalDay& day, const QLocale& locale) {
    return skeletonDateText(day.start, u"EEEEdMMMM", locale, timeZone(day));
}

ReviewDayState state(const ReviewModel& model) {
    // Order matters: a ready status wins; any approval on a day that is not ready means it changed
    // since export; with neither, zero unresolved blocks already reads as ready to bill.
    if (model.dayStatus() == ReviewedDayStatus::ready)
        return ReviewDayState::readyToBill;
    if (model.approval())
        return ReviewDayState::changedSinceExport;
    if (model.summary().unresolvedBlockCount < 1)
        return ReviewDayState::readyToBill;
    return ReviewDayState::needsReview;
}

double assignedDuration(const QList<ReviewSubject>& subjects) {
    double total = 0.0;
    for (const ReviewSubject& subject : subjects) {
        if (countsAsAssigned(subject))
            total += subject.duration();
    }
    return total;
}

QString caption(ReviewDayState state, int unresolvedCount, const QLocale& locale,
                double observedSeconds, double assignedSeconds) {
    // Parts in order: state, unresolved count (left out at 0), assigned, observed; assigned is
    // shown before observed.
    QStringList parts{stateWord(state)};
    if (unresolvedCount != 0)
        parts << QString::number(unresolvedCount) + QStringLiteral(" unresolved");
    parts << formattedTotalDuration(assignedSeconds, locale) + QStringLiteral(" assigned");
    parts << formattedTotalDuration(observedSeconds, locale) + QStringLiteral(" observed");
    return parts.join(kSeparator);
}

QString subtitle(const ReviewModel& model, const QLocale& locale) {
    // A day with no items gets the fixed title and never consults the state.
    if (model.items().isEmpty())
        return kNoWorkTitle;
    return caption(state(model), model.summary().unresolvedBlockCount, locale,
                   model.summary().observedDuration, assignedDuration(model.subjects()));
}

bool nothingNeedsReview(const ReviewModel& model) {
    // Stricter than `state()`: the day must also be marked ready, so an unmarked day with nothing
    // unresolved still shows the timeline.
    return !model.items().isEmpty() && model.dayStatus() == ReviewedDayStatus::ready &&
           model.summary().unresolvedBlockCount < 1;
}

ReviewContent content(const ReviewModel& model) {
    // A store problem outranks every other content, even when items are loaded.
    if (model.problemMessage())
        return ReviewContent::problem;
    if (model.items().isEmpty())
        return ReviewContent::noWorkRecorded;
    if (nothingNeedsReview(model))
        return ReviewContent::nothingNeedsReview;
    return ReviewContent::timeline;
}

QString noWorkDescription(const QString& dayTitle) {
    // The first sentence starts with the application's display name.
    return appDisplayName() + QStringLiteral(" starts recording once this computer is in use. ") +
           QStringLiteral("Nothing has been captured for ") + dayTitle + QStringLiteral(".");
}

QString nothingNeedsReviewDescription(const QString& dayTitle) {
    return QStringLiteral("Every block on ") + dayTitle +
           QStringLiteral(" is assigned and confirmed. ") +
           QStringLiteral("This day is ready to bill.");
}

} // namespace marrowby::review_day
