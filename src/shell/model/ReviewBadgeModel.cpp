#include "shell/model/ReviewBadgeModel.h"

#include "app/FreedMemory.h"
#include "review/engine/MultiDayReadings.h"
#include "review/engine/StoredDayReading.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreError.h"
#include "store/StoreTransaction.h"

#include <QDateTime>
#include <QPointer>

namespace marrowby {

namespace {
// Today and the 89 days before it.
constexpr int kDaysBack = 89;
} // namespace

ReviewBadgeModel::ReviewBadgeModel(CalendarContext calendar,
                                   std::shared_ptr<const TimeSource> timeSource, QObject* parent)
    : QObject(parent), m_calendar(std::move(calendar)), m_timeSource(std::move(timeSource)) {}

void ReviewBadgeModel::setUnresolvedDayCount(int count) {
    if (m_unresolvedDayCount == count)
        return;
    m_unresolvedDayCount = count;
    emit unresolvedDayCountChanged();
}

QCoro::Task<> ReviewBadgeModel::refresh(std::shared_ptr<ActivitySegmentRepository> repository,
                                        std::shared_ptr<PersistentReviewStore> reviewStore) {
    if (!repository || !reviewStore) {
        m_counted.reset();
        setUnresolvedDayCount(0);
        co_return;
    }
    const CalendarContext calendar = m_calendar;
    const LocalDay today = calendar.day(m_timeSource->now());
    const QDate todayDate = calendar.date(today.start);
    const QDate firstDate = todayDate.addDays(-kDaysBack);
    if (!firstDate.isValid() || !todayDate.addDays(1).isValid())
        co_return;
    const LocalDay firstDay = calendar.dayOfDate(firstDate);
    // Noted before the first read: a write committed while this count reads makes the next one
    // read again.
    const Counted counted{repository.get(), reviewStore.get(), today.id(), committedStoreWrites()};
    if (m_counted == counted)
        co_return;
    m_counted = counted;

    QPointer<ReviewBadgeModel> self(this);
    DayReadingResult result;
    try {
        DayReadingRepositories stores;
        stores.segments = repository.get();
        stores.segmentReviews = reviewStore.get();
        stores.rules = reviewStore.get();
        stores.reviewedRecords = reviewStore.get();
        stores.clients = reviewStore.get();
        // The badge counts days by readiness and lines alone: only approved days need a
        // revision, and no day needs its items.
        result = co_await dayReading(stores, localDaysBetween(firstDay, today, calendar), calendar,
                                     DayRevisionNeed::comparedDaysOnly, DayReadingItems::dropped);
    } catch (const std::exception&) {
        // A failed read leaves the badge as it was; the screens report store problems. The
        // next refresh reads again.
        if (self && m_counted == counted)
            m_counted.reset();
        co_return;
    }
    if (!self)
        co_return;
    // Ninety days of activity passed through, a few days at a time, and have been let go of.
    releaseFreedMemory();
    int count = 0;
    for (const ReviewedDayReading& reading : result.readings) {
        if (!reading.isReady && !reading.lines.isEmpty())
            ++count;
    }
    setUnresolvedDayCount(count);
}

} // namespace marrowby
