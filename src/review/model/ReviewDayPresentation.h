#pragma once

#include "domain/LocalDay.h"
#include "domain/ReviewSubject.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace marrowby {

class ReviewModel;

// Where the reviewed day stands, for the subtitle and the day action.
enum class ReviewDayState { needsReview, readyToBill, changedSinceExport };

// What fills the review screen beside the inspector.
enum class ReviewContent { problem, noWorkRecorded, nothingNeedsReview, timeline };

// The day under review as the review screen names and sums it up. Every text is written in the
// day's own time zone, so a day lived elsewhere keeps its own date.
namespace review_day {

// The zone the day was lived in; the system's when its identifier is unknown here.
QTimeZone timeZone(const LocalDay& day);

// The day's weekday, day of the month and month, no year ("Tuesday, March 10").
QString title(const LocalDay& day, const QLocale& locale);

// Marked ready and unchanged; else changed since it was marked; else ready once nothing is
// unresolved; else needs review.
ReviewDayState state(const ReviewModel& model);

// Seconds of work that carries an assignment: reviewed items always; blocks with the user's
// assignment, or with the rules' when no rules conflict (set-aside blocks with either).
double assignedDuration(const QList<ReviewSubject>& subjects);

// "Needs review · 2 unresolved · 30m assigned · 1h 5m observed"; the count is left out at 0.
QString caption(ReviewDayState state, int unresolvedCount, const QLocale& locale,
                double observedSeconds, double assignedSeconds);

// "No work recorded yet" while the day has no rows, else the caption of the model's day.
QString subtitle(const ReviewModel& model, const QLocale& locale);

// Rows, marked ready and unchanged, nothing unresolved: the completion state replaces the rows.
bool nothingNeedsReview(const ReviewModel& model);
// A store problem first, then no rows, then the completion state, else the timeline.
ReviewContent content(const ReviewModel& model);

// The explanation under "No work recorded yet".
QString noWorkDescription(const QString& dayTitle);
// The explanation under "Nothing needs review".
QString nothingNeedsReviewDescription(const QString& dayTitle);

inline const QString kNoWorkTitle = QStringLiteral("No work recorded yet");
inline const QString kNothingNeedsReviewTitle = QStringLiteral("Nothing needs review");
inline const QString kOpenSettings = QStringLiteral("Open Settings");

} // namespace review_day

} // namespace marrowby
