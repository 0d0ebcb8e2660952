#pragma once

#include "domain/DateInterval.h"
#include "domain/EditRefusal.h"
#include "domain/LocalDay.h"
#include "domain/ReviewSubject.h"
#include "review/model/ReviewSheet.h"

#include <QCoroTask>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace marrowby {

class ReviewModel;
class ReviewWorkspace;

// The proposed split time: the midpoint floored to a whole minute when that stays strictly
// inside the interval, else the exact midpoint.
Instant defaultSplitInstant(const DateInterval& interval);
// Why a split of `interval` at `instant` would be refused: not strictly inside, then not on
// the start's calendar day. None when it can be split there.
std::optional<ReviewedEditProblem> splitProblem(const DateInterval& interval, Instant instant,
                                                const CalendarContext& calendar);

// What the split sheet shows for one subject, and the time it splits at. Rebuilt from the
// model on every change; the picked time is the only thing the sheet keeps.
class ReviewSplitForm {
public:
    ReviewSplitForm(const ReviewModel& model, QUuid subjectID, std::optional<Instant> picked,
                    QLocale locale, QTimeZone timeZone);

    static QString title() { return QStringLiteral("Split Block"); }
    // Absent once the subject is no longer among the selected subjects.
    const std::optional<ReviewSubject>& subject() const { return m_subject; }
    int width() const { return m_subject ? 460 : 420; }
    // "That interval is no longer on this day." while the subject is gone.
    static QString missingText() {
        return QStringLiteral("That interval is no longer on this day.");
    }

    DateInterval interval() const;
    Instant splitInstant() const;
    // Why the model would refuse to split here, in its own words: a time not inside the block,
    // on another day, or work that has no client and project yet (none while it can split).
    std::optional<QString> refusal() const;
    bool canSave() const { return m_subject && !refusal(); }

    // "10:00–10:30 · Acme · Website" ("Unassigned" without both names).
    QString blockSummary() const;
    // "10:00–10:15 · 15m" for each half.
    QString firstHalfSummary() const;
    QString secondHalfSummary() const;

private:
    QString halfSummary(Instant start, Instant end) const;

    const ReviewModel& m_model;
    std::optional<ReviewSubject> m_subject;
    std::optional<Instant> m_picked;
    QLocale m_locale;
    QTimeZone m_timeZone;
};

// Splits the sheet's subject at `instant` with the sheet still open. Stored when the sheet may
// close: the split was made (or failed in the store, which the day's problem message shows);
// otherwise the model refused it, with the sentence the sheet shows, or could not start it, so
// what the user chose stays on screen.
QCoro::Task<ReviewSheetSave> submitSplit(ReviewWorkspace* workspace, Instant instant);

} // namespace marrowby
