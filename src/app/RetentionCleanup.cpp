/*
 * Computes retention cutoffs, asks the store which days a shorter window would touch, and keeps at
 * most one sleeping task armed for the next daily cleanup. scheduleAutomaticCleanup cancels the
 * previous token and starts armed. armed sleeps, runs runAutomaticCleanup, then re-arms itself.
 * runAutomaticCleanup deletes through HistoryDeletion with a before-cutoff scope. m_running and
 * the last-cleanup preference keep a second run from starting while one is in flight.
 */
#include "app/RetentionCleanup.h"

#include "domain/ActivityDataScope.h"
#include "domain/Loggers.h"

#include <QPointer>

namespace marrowby {

namespace {

// Far beyond any window a person picks, and far inside what the calendar can count.
constexpr std::int64_t kLongestWindowDays = 3'650'000;

} // namespace

RetentionCleanup::RetentionCleanup(Sources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)) {}

RetentionCleanup::~RetentionCleanup() {
    m_armedCancelled.cancel();
}

std::optional<LocalDay> RetentionCleanup::cutoffDay(std::int64_t days, Instant now) const {
    // A negative or absurdly long window gives no cutoff, and callers treat that as an unknown
    // answer.
    if (days < 0 || days > kLongestWindowDays)
        return std::nullopt;
    const CalendarContext calendar = m_sources.calendar();
    // For example, days = 7 and today the 10th give the 3rd. The start of that day in the
    // calendar's zone becomes the cutoff instant.
    const QDate cutoff = calendar.date(now).addDays(-days);
    if (!cutoff.isValid())
        return std::nullopt;
    const QDateTime start = cutoff.startOfDay(calendar.timeZone());
    if (!start.isValid())
        return std::nullopt;
    return LocalDay{Instant::fromDateTime(start), QString::fromUtf8(calendar.timeZone().id())};
}

QCoro::Task<RetentionChangeAnswer> RetentionCleanup::applyRetentionChange(RetentionWindow window) {
    using Kind = RetentionChangeAnswer::Kind;
    if (window.isKeepUntilDeleted())
        co_return RetentionChangeAnswer{Kind::nothingToConfirm, std::nullopt};
    ActivityDataRepository* store = m_sources.store ? m_sources.store() : nullptr;
    if (!store)
        co_return RetentionChangeAnswer{};
    const auto cutoff = cutoffDay(*window.days, m_sources.clock->now());
    if (!cutoff)
        co_return RetentionChangeAnswer{};
    QList<LocalDay> days;
    try {
        days =
            co_await store->affectedDays(ActivityDataScope::before(*cutoff), m_sources.calendar());
    } catch (...) {
        co_return RetentionChangeAnswer{};
    }
    if (days.isEmpty())
        co_return RetentionChangeAnswer{Kind::nothingToConfirm, std::nullopt};
    co_return RetentionChangeAnswer{Kind::confirm, RetentionChangeRequest{window, days}};
}

void RetentionCleanup::setRetentionWindow(RetentionWindow window) {
    m_sources.preferences->setRetentionWindow(window);
    // Cleanup is on exactly when the window counts days. The re-arm that follows reads the new
    // settings.
    m_sources.preferences->setAutomaticCleanupEnabled(!window.isKeepUntilDeleted());
    scheduleAutomaticCleanup();
}

std::optional<Instant> RetentionCleanup::nextAutomaticCleanupDate() const {
    const AppPreferences& preferences = *m_sources.preferences;
    if (!preferences.automaticCleanupEnabled() ||
        preferences.retentionWindow().isKeepUntilDeleted())
        return std::nullopt;
    const Instant now = m_sources.clock->now();
    const auto last = preferences.lastAutomaticCleanup();
    // A cleanup that is overdue or has never run gives now, so the cleanup is armed with no delay.
    // Otherwise the answer is the last run plus 86,400 s.
    if (!last || now >= *last + kInterval)
        return now;
    return *last + kInterval;
}

void RetentionCleanup::scheduleAutomaticCleanup() {
    // The task armed before wakes cancelled and ends there.
    m_armed = false;
    // The old token is cancelled and replaced before the old task is dropped, so the previous
    // armed coroutine wakes cancelled and returns.
    m_armedCancelled.cancel();
    m_armedCancelled = CancellationToken();
    m_cleanupTask.reset();
    const auto next = nextAutomaticCleanupDate();
    if (!next || !m_sources.sleeper)
        return;
    // Clamped so that a due date already in the past sleeps zero seconds.
    const double delay = std::max(0.0, *next - m_sources.clock->now());
    m_armed = true;
    // The static coroutine takes a QPointer and its own sleeper and token, so nothing in it
    // depends on this object staying alive.
    m_cleanupTask.emplace(armed(QPointer(this), m_sources.sleeper, delay, m_armedCancelled));
}

QCoro::Task<> RetentionCleanup::armed(QPointer<RetentionCleanup> self,
                                      std::shared_ptr<ContinuousClockSleeping> sleeper,
                                      double delay, CancellationToken cancelled) {
    // Replacing the armed cleanup cancels its token, and so does this object before it goes.
    co_await sleeper->sleep(delay, cancelled);
    if (cancelled.isCancelled() || !self)
        co_return;
    self->m_armed = false;
    co_await self->runAutomaticCleanup();
    if (cancelled.isCancelled() || !self)
        co_return;
    // Re-arms for the next interval only when no newer schedule replaced this one in the meantime.
    self->scheduleAutomaticCleanup();
}

QCoro::Task<std::optional<ActivityDeletionSummary>> RetentionCleanup::runAutomaticCleanup() {
    AppPreferences& preferences = *m_sources.preferences;
    const RetentionWindow window = preferences.retentionWindow();
    // m_running rejects an overlapping call, such as a direct run while the armed run is still
    // deleting.
    if (m_running || !preferences.automaticCleanupEnabled() || window.isKeepUntilDeleted())
        co_return std::nullopt;
    const Instant now = m_sources.clock->now();
    if (!isAutomaticCleanupDue(preferences.lastAutomaticCleanup(), now))
        co_return std::nullopt;
    const auto cutoff = cutoffDay(*window.days, now);
    if (!cutoff)
        co_return std::nullopt;
    // Set before deleting, whatever the outcome: a failed cleanup waits for its next turn.
    preferences.setLastAutomaticCleanup(now);
    m_running = true;
    QPointer<RetentionCleanup> self(this);
    std::optional<ActivityDeletionSummary> summary;
    try {
        summary =
            co_await m_sources.deletion->deleteActivityData(ActivityDataScope::before(*cutoff));
        qCInfo(persistenceLogger(), "Retention cleanup removed %lld day(s)",
               static_cast<long long>(summary->days));
    } catch (const std::exception& error) {
        qCCritical(persistenceLogger(), "Retention cleanup failed: %s", error.what());
    } catch (...) {
        qCCritical(persistenceLogger(), "Retention cleanup failed: unknown error");
    }
    // Touched only if this object survived the await. A thrown error leaves summary empty and
    // still clears the flag.
    if (self)
        m_running = false;
    co_return summary;
}

} // namespace marrowby
