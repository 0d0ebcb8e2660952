#pragma once

#include "review/model/ReviewTimelineItem.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUuid>

namespace marrowby {

class ReviewModel;
class ReviewWorkspace;

// What the timeline list shows and does, apart from drawing.
namespace review_timeline {

// The rows shown for the search text: every row when the text is blank, else the rows whose
// texts contain it (ignoring case and diacritics), in timeline order.
QList<ReviewTimelineItem> visibleItems(const ReviewModel& model, const QString& searchText,
                                       const QLocale& locale);

enum class Key { escape, enter, deleteBackward };

// Escape clears the selection; Return opens the inspector and gives it the focus; Delete sets
// the selection aside (showing any refusal as the command notice) when that is possible.
// Returns whether the key was used: an unusable Delete passes on.
bool handleKey(ReviewWorkspace& workspace, Key key);

// The day strip's help text for a row: its time range, then "Client · Project", or
// "Unassigned" for rows without a settled assignment; empty for a row no longer on the day.
QString dayStripLabel(const ReviewModel& model, const QUuid& id, const QLocale& locale,
                      const QTimeZone& timeZone);

} // namespace review_timeline

} // namespace marrowby
