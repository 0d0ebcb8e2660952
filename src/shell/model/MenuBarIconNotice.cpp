/*
 * Implements the production wake and the notice's evaluation. The wake sleeps, then runs one
 * action unless it was cancelled, and each schedule cancels the one before it. evaluate checks the
 * window and the icon. While the hold is still running, it schedules a wake for the remaining
 * time, and that wake calls evaluate again; a separate 60 s poll task also calls evaluate.
 */
#include "shell/model/MenuBarIconNotice.h"

#include "app/AssignIfChanged.h"

namespace marrowby {

void TaskMenuBarNoticeWake::schedule(double seconds, std::function<void()> action) {
    cancel();
    // Each schedule gets a fresh token, so cancelling the previous wake never touches this one.
    const CancellationToken pending;
    m_pending = pending;
    auto wait = [](std::shared_ptr<ContinuousClockSleeping> sleeper, double seconds,
                   CancellationToken pending, std::function<void()> action) -> QCoro::Task<> {
        co_await sleeper->sleep(seconds, pending);
        if (!pending.isCancelled()) {
            // Marks the wake as fired, so isPending turns false once the action has run.
            pending.cancel(); // no longer pending
            action();
        }
    };
    // The task lives here, so cancel's reset drops the coroutine along with its token.
    m_task.emplace(wait(m_sleeper, seconds, pending, std::move(action)));
}

void TaskMenuBarNoticeWake::cancel() {
    if (m_pending)
        m_pending->cancel();
    m_pending.reset();
    m_task.reset();
}

MenuBarIconNotice::MenuBarIconNotice(std::shared_ptr<MenuBarIconLocating> locator,
                                     std::shared_ptr<ReviewWindowSourcing> reviewWindow,
                                     std::shared_ptr<TimeSource> clock,
                                     std::shared_ptr<MenuBarNoticeWakeScheduling> wake,
                                     std::shared_ptr<ContinuousClockSleeping> pollSleeper,
                                     QObject* parent)
    : QObject(parent), m_locator(std::move(locator)), m_reviewWindow(std::move(reviewWindow)),
      m_clock(std::move(clock)), m_wake(std::move(wake)) {
    // Evaluated at once, so isShown matches the current state from construction on.
    evaluate();
    if (pollSleeper)
        m_pollTask.emplace(poll(this, std::move(pollSleeper), m_pollCancelled));
}

MenuBarIconNotice::~MenuBarIconNotice() {
    // Ends the poll loop and any pending wake; both reach the notice only through a QPointer.
    m_pollCancelled.cancel();
    m_wake->cancel();
}

QCoro::Task<> MenuBarIconNotice::poll(QPointer<MenuBarIconNotice> self,
                                      std::shared_ptr<ContinuousClockSleeping> sleeper,
                                      CancellationToken cancelled) {
    for (;;) {
        co_await sleeper->sleep(kPollSeconds, cancelled);
        if (cancelled.isCancelled() || !self)
            co_return;
        self->evaluate();
    }
}

void MenuBarIconNotice::evaluate() {
    const std::optional<ReviewWindowSnapshot> window = m_reviewWindow->snapshot();
    // All four conditions must hold: a window exists, it is visible, it is not full screen, it is
    // on an awake display, and the icon is not drawn.
    const bool holds = window && window->isVisible && !m_locator->isIconDrawn() &&
                       !window->isFullScreen && window->isOnAwakeDisplay;
    if (!holds) {
        m_heldSince.reset();
        setShown(false);
        m_wake->cancel();
        return;
    }
    const Instant now = m_clock->now();
    if (!m_heldSince)
        m_heldSince = now;
    // Worked example: held since t = 3 with now at t = 7 gives an elapsed 4 s, so the flag stays
    // down and a wake is scheduled for 6 s later.
    const double elapsed = now - *m_heldSince;
    // Without any tray host, the flag goes up on the first evaluation that holds, without waiting.
    if (elapsed >= kHoldSeconds || !m_locator->hasTrayHost()) {
        setShown(true);
        m_wake->cancel();
        return;
    }
    setShown(false);
    QPointer<MenuBarIconNotice> self(this);
    m_wake->schedule(kHoldSeconds - elapsed, [self] {
        if (self)
            self->evaluate();
    });
}

void MenuBarIconNotice::setShown(bool shown) {
    assignIfChanged(this, m_isShown, shown, &MenuBarIconNotice::isShownChanged);
}

} // namespace marrowby
