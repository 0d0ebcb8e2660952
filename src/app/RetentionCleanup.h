#pragma once

#include "app/AppPreferences.h"
#include "app/HistoryDeletion.h"
#include "capture/CancellationToken.h"
#include "capture/ContinuousClockSleeping.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace marrowby {

// What changing the retention window would remove.
struct RetentionChangeAnswer {
    enum class Kind {
        unknown,          // the store could not say: change nothing
        nothingToConfirm, // nothing would be removed: apply at once
        confirm,          // `request` lists the days that would lose data
    };
    Kind kind = Kind::unknown;
    std::optional<RetentionChangeRequest> request;
    bool operator==(const RetentionChangeAnswer&) const = default;
};

// The retention window and its daily cleanup: observed activity older than the window is
// removed when the cleanup is due, at once if none ran in the last 86,400 s and then every
// 86,400 s of continuous time (suspended time counts). At most one cleanup is armed and none
// ever runs twice at once; deleting goes through the store session's one deletion path.
class RetentionCleanup : public QObject {
    Q_OBJECT
public:
    static constexpr double kInterval = 86'400.0;

    struct Sources {
        std::shared_ptr<AppPreferences> preferences;
        HistoryDeletion* deletion = nullptr;
        std::shared_ptr<TimeSource> clock;
        std::shared_ptr<ContinuousClockSleeping> sleeper;
        // The store asked which days a shorter window would touch; null while not open.
        std::function<ActivityDataRepository*()> store;
        std::function<CalendarContext()> calendar = [] { return CalendarContext::autoUpdating(); };
    };

    explicit RetentionCleanup(Sources sources, QObject* parent = nullptr);
    ~RetentionCleanup() override;

    // The first day a window of `days` keeps: the start of today minus that many calendar
    // days, in the calendar's zone; none when the calendar cannot form it.
    std::optional<LocalDay> cutoffDay(std::int64_t days, Instant now) const;

    QCoro::Task<RetentionChangeAnswer> applyRetentionChange(RetentionWindow window);
    // Stores the window (cleanup on for a number of days, off otherwise) and re-arms the cleanup.
    void setRetentionWindow(RetentionWindow window);
    std::optional<Instant> nextAutomaticCleanupDate() const;
    // Replaces any armed cleanup with one for `nextAutomaticCleanupDate`, or none.
    void scheduleAutomaticCleanup();
    // Runs the cleanup when it is due; the summary of what it removed, or nothing.
    QCoro::Task<std::optional<ActivityDeletionSummary>> runAutomaticCleanup();

    bool isCleanupArmed() const { return m_armed; }

private:
    static QCoro::Task<> armed(QPointer<RetentionCleanup> self,
                               std::shared_ptr<ContinuousClockSleeping> sleeper, double delay,
                               CancellationToken cancelled);

    Sources m_sources;
    bool m_armed = false;
    bool m_running = false;
    std::optional<QCoro::Task<>> m_cleanupTask;
    // Ends the armed cleanup's sleep when it is replaced or this object goes.
    CancellationToken m_armedCancelled;
};

} // namespace marrowby
