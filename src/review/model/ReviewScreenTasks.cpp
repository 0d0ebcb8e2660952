/*
 * Ties loading and periodic refreshing of the review day to whether the review screen is shown.
 * Showing connects to day requests, day changes and store changes, loads at once and starts a
 * detached refresh loop. Hiding drops those connections. Each showing bumps a generation counter
 * and swaps in a fresh cancellation token, so a loop from an earlier showing stops at its next
 * check or wakes early from its wait.
 */
#include "review/model/ReviewScreenTasks.h"

#include "app/AppNavigation.h"
#include "app/DetachedTask.h"
#include "app/StoreSession.h"
#include "capture/ContinuousClockSleeping.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"
#include "store/PersistentReviewStore.h"

namespace marrowby {

ReviewScreenTasks::ReviewScreenTasks(StoreSession& store,
                                     std::shared_ptr<ContinuousClockSleeping> sleeper,
                                     AppNavigation& navigation, ReviewWorkspace& workspace,
                                     QObject* parent)
    : QObject(parent), m_store(store), m_sleeper(std::move(sleeper)), m_navigation(navigation),
      m_workspace(workspace) {}

ReviewScreenTasks::~ReviewScreenTasks() {
    // Ends any running loop's wait and drops the connections; a screen that is already hidden
    // returns early.
    setShown(false);
}

void ReviewScreenTasks::setShown(bool shown) {
    // Repeated calls with the same value do nothing, so connections are never made twice.
    if (shown == m_shown)
        return;
    m_shown = shown;
    ++m_generation;
    m_refreshStopped.cancel();
    // A fresh token is needed because the next loop must not start with one that is already
    // cancelled.
    m_refreshStopped = CancellationToken();
    m_workspace.setReviewOnScreen(shown);
    if (!shown) {
        for (const QMetaObject::Connection& connection : std::as_const(m_connections))
            disconnect(connection);
        m_connections.clear();
        return;
    }
    // A pending request first, so the first load is of the requested day.
    applyRequestedDay();
    ReviewModel* model = m_workspace.model();
    m_connections << connect(&m_navigation, &AppNavigation::requestedReviewDayChanged, this,
                             &ReviewScreenTasks::applyRequestedDay);
    m_connections << connect(model, &ReviewModel::selectedDayChanged, this,
                             &ReviewScreenTasks::loadSelectedDay);
    // A store opened by a retry after the screen came up: without this the model would stay
    // unconnected until the day changed.
    m_connections << connect(&m_store, &StoreSession::reviewStoreChanged, this,
                             &ReviewScreenTasks::loadSelectedDay);
    loadSelectedDay();
    // The loop gets its own copy of the sleeper, so it can keep sleeping even if this object goes
    // away.
    if (std::shared_ptr<ContinuousClockSleeping> sleeper = m_sleeper) {
        startDetached(refreshLoop(this, sleeper, m_generation, m_refreshStopped),
                      "Refreshing the review at the turn of the day");
    }
}

void ReviewScreenTasks::applyRequestedDay() {
    const std::optional<LocalDay> requested = m_navigation.requestedReviewDay();
    // The request is cleared before selecting, so each request is applied once even if the signal
    // fires again.
    m_navigation.setRequestedReviewDay(std::nullopt);
    if (requested)
        m_workspace.model()->selectDay(*requested);
}

void ReviewScreenTasks::loadSelectedDay() {
    // The store session's current repository and review store are read on every load, so a store
    // reopened since the last load is used.
    startDetached(m_workspace.model()->refreshObservedApplications(
                      m_store.repository(), ReviewStoreAccess::of(m_store.reviewStore())),
                  "Loading the day");
}

QCoro::Task<> ReviewScreenTasks::refreshLoop(QPointer<ReviewScreenTasks> self,
                                             std::shared_ptr<ContinuousClockSleeping> sleeper,
                                             quint64 generation, CancellationToken stopped) {
    for (;;) {
        try {
            // Cancelling `stopped` on a hide or on destruction ends this wait early.
            co_await sleeper->sleep(kRefreshInterval, stopped);
        } catch (...) {
            // A sleep that failed still ends the wait; the reload goes ahead.
        }
        // Checked after every wake: a cancelled token, a destroyed owner or a newer showing ends
        // the loop.
        if (stopped.isCancelled() || !self || self->m_generation != generation)
            co_return;
        ReviewModel* model = self->m_workspace.model();
        co_await model->refresh();
        // Checked again because the refresh suspends, and the screen may be hidden or destroyed
        // meanwhile.
        if (!self || self->m_generation != generation)
            co_return;
    }
}

} // namespace marrowby
