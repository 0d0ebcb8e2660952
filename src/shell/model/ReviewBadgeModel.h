#pragma once

#include "domain/LocalDay.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace marrowby {

class ActivitySegmentRepository;
class PersistentReviewStore;

// The count on the sidebar's Review row: days of the last 90 (today included) that hold work
// and are not ready to bill. It only reads the store.
class ReviewBadgeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int unresolvedDayCount READ unresolvedDayCount NOTIFY unresolvedDayCountChanged)
public:
    explicit ReviewBadgeModel(
        CalendarContext calendar = CalendarContext::autoUpdating(),
        std::shared_ptr<const TimeSource> timeSource = std::make_shared<SystemTimeSource>(),
        QObject* parent = nullptr);

    int unresolvedDayCount() const { return m_unresolvedDayCount; }

    // Counts again. Without a store the count is 0. A failed read keeps the count shown. Runs
    // may overlap; each assigns its own result when it ends, so the last to end wins. Nothing
    // is read when a count of the same stores on the same day has begun since the last write
    // to the store: it reads, or has read, the same days.
    QCoro::Task<> refresh(std::shared_ptr<ActivitySegmentRepository> repository,
                          std::shared_ptr<PersistentReviewStore> reviewStore);

signals:
    void unresolvedDayCountChanged();

private:
    // What a count read: the stores, today, and the writes committed before it began.
    struct Counted {
        const ActivitySegmentRepository* repository = nullptr;
        const PersistentReviewStore* reviewStore = nullptr;
        QString todayID;
        std::uint64_t writesBefore = 0;
        bool operator==(const Counted&) const = default;
    };

    void setUnresolvedDayCount(int count);

    int m_unresolvedDayCount = 0;
    // The newest count begun, until it fails.
    std::optional<Counted> m_counted;
    CalendarContext m_calendar;
    std::shared_ptr<const TimeSource> m_timeSource;
};

} // namespace marrowby
