#pragma once

#include "data/model/HistoryDeletionSheetModel.h"
#include "domain/LocalDay.h"

namespace marrowby {

// The sheet that deletes a range of calendar days the user picks. `from` and `through` are
// the instants as picked; the days, scope and texts are worked out from them on every read in
// the calendar's zone. The pickers impose no limits: a last day before the first gives no
// days and no scope.
class SelectedHistoryDeletionModel final : public HistoryDeletionSheetModel {
    Q_OBJECT
    Q_PROPERTY(bool isChoosingRange READ isChoosingRange WRITE setChoosingRange NOTIFY
                   isChoosingRangeChanged)
public:
    using CalendarSource = std::function<CalendarContext()>;

    SelectedHistoryDeletionModel(
        Deleter deleter, Instant from, Instant through,
        CalendarSource calendar = [] { return CalendarContext::autoUpdating(); },
        QObject* parent = nullptr);

    Instant from() const { return m_from; }
    Instant through() const { return m_through; }
    void setFrom(Instant from);
    void setThrough(Instant through);
    bool isChoosingRange() const { return m_isChoosingRange; }
    void setChoosingRange(bool choosing);
    void toggleChoosingRange() { setChoosingRange(!m_isChoosingRange); }
    CalendarContext calendar() const { return m_calendar(); }

    QList<LocalDay> selectedDays() const;
    std::optional<ActivityDataScope> selectedScope() const;
    // An em dash when no day is selected.
    QString rangeText() const;
    // "1 local calendar date", "0 local calendar dates".
    QString dayCountText() const;
    QString rangeAccessibleName() const;

    QString title() const override { return QStringLiteral("Delete selected history?"); }
    QString subtitle() const override {
        return QStringLiteral("Review the exact scope before continuing.");
    }
    QList<HistoryDeletionRow> rows() const override;
    QString deleteButtonTitle() const override { return QStringLiteral("Delete selected history"); }
    int deleteButtonWidth() const override { return 189; }

signals:
    void rangeChanged();
    void isChoosingRangeChanged();

protected:
    std::optional<ActivityDataScope> scope() const override { return selectedScope(); }
    QString fallbackProblem() const override {
        return QStringLiteral("The selected history could not be deleted. Nothing was removed.");
    }

private:
    CalendarSource m_calendar;
    Instant m_from;
    Instant m_through;
    bool m_isChoosingRange = false;
};

} // namespace marrowby
