/*
 * Works out the selected days, the scope and the texts from the picked instants on each read. Each
 * read goes through the calendar source, so they follow whatever calendar it returns at that
 * moment. The setters emit rangeChanged only on a real change, and the view refreshes on that
 * signal.
 */
#include "data/model/SelectedHistoryDeletionModel.h"

#include "data/model/LocalDayRangeText.h"
#include "domain/ActivityDataScope.h"

namespace marrowby {

SelectedHistoryDeletionModel::SelectedHistoryDeletionModel(Deleter deleter, Instant from,
                                                           Instant through, CalendarSource calendar,
                                                           QObject* parent)
    : HistoryDeletionSheetModel(std::move(deleter), parent), m_calendar(std::move(calendar)),
      m_from(from), m_through(through) {}

void SelectedHistoryDeletionModel::setFrom(Instant from) {
    if (m_from == from)
        return;
    m_from = from;
    emit rangeChanged();
}

void SelectedHistoryDeletionModel::setThrough(Instant through) {
    if (m_through == through)
        return;
    m_through = through;
    emit rangeChanged();
}

void SelectedHistoryDeletionModel::setChoosingRange(bool choosing) {
    if (m_isChoosingRange == choosing)
        return;
    m_isChoosingRange = choosing;
    emit isChoosingRangeChanged();
}

QList<LocalDay> SelectedHistoryDeletionModel::selectedDays() const {
    const CalendarContext calendar = m_calendar();
    const LocalDay first = calendar.day(m_from);
    // The last day takes the first day's zone identifier, so both ends of the range are in one
    // zone.
    const LocalDay last{calendar.startOfDay(m_through), first.timeZoneIdentifier};
    return localDaysThrough(calendar, first, last);
}

std::optional<ActivityDataScope> SelectedHistoryDeletionModel::selectedScope() const {
    const QList<LocalDay> days = selectedDays();
    // No days means no scope, and deleteHistory then shows "Choose a date range first." instead of
    // deleting.
    if (days.isEmpty())
        return std::nullopt;
    return ActivityDataScope::localDays(days.first(), days.last());
}

QString SelectedHistoryDeletionModel::rangeText() const {
    const QList<LocalDay> days = selectedDays();
    if (days.isEmpty())
        return QString(QChar(0x2014));
    return localDayRangeText(days.first(), days.last(), m_calendar());
}

QString SelectedHistoryDeletionModel::dayCountText() const {
    // The days are counted once, so the number and its plural agree: 3 days give "3 local calendar
    // dates".
    const qsizetype count = selectedDays().size();
    return QStringLiteral("%1 local calendar date%2")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString SelectedHistoryDeletionModel::rangeAccessibleName() const {
    // Joins the range text and the day count for the range button's accessible name; with no days
    // it reads the em dash and 0.
    return QStringLiteral("Selected date range, %1, %2 local calendar dates")
        .arg(rangeText())
        .arg(selectedDays().size());
}

QList<HistoryDeletionRow> SelectedHistoryDeletionModel::rows() const {
    // This must stay the first row: the view wraps row 0 in the picker button and refreshes that
    // button's detail from content.first().
    return {{QStringLiteral("Selected date range"), rangeText(), dayCountText()},
            {QStringLiteral("Data affected"),
             QStringLiteral("Retained activity history within the selected range."),
             QStringLiteral("Delete")},
            {QStringLiteral("Confirm deletion"),
             QStringLiteral("This action removes the selected history."),
             QStringLiteral("Destructive")}};
}

} // namespace marrowby
