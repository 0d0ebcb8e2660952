#pragma once

#include "capture/CancellationToken.h"
#include "capture/ContinuousClockSleeping.h"
#include "domain/LocalDay.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace marrowby {

// Whether the application's tray icon is drawn, and whether anything on the session could draw
// it at all.
class MenuBarIconLocating {
public:
    virtual ~MenuBarIconLocating() = default;
    virtual bool isIconDrawn() = 0;
    // False when the session has no tray host whatever: then the icon is not drawn for as long
    // as that lasts, not for a moment while a tray starts or the icon is being put in place.
    virtual bool hasTrayHost() = 0;
};

// What the notice needs to know of the main window.
struct ReviewWindowSnapshot {
    bool isVisible = false;
    bool isFullScreen = false;
    bool isOnAwakeDisplay = false;
    bool operator==(const ReviewWindowSnapshot&) const = default;
};

class ReviewWindowSourcing {
public:
    virtual ~ReviewWindowSourcing() = default;
    // Nothing when there is no main window.
    virtual std::optional<ReviewWindowSnapshot> snapshot() = 0;
};

// Runs one deferred action; scheduling again replaces the pending one.
class MenuBarNoticeWakeScheduling {
public:
    virtual ~MenuBarNoticeWakeScheduling() = default;
    virtual void schedule(double seconds, std::function<void()> action) = 0;
    virtual void cancel() = 0;
};

// The production wake: a sleep on the continuous clock, dropped when cancelled or replaced.
class TaskMenuBarNoticeWake final : public MenuBarNoticeWakeScheduling {
public:
    explicit TaskMenuBarNoticeWake(std::shared_ptr<ContinuousClockSleeping> sleeper)
        : m_sleeper(std::move(sleeper)) {}
    ~TaskMenuBarNoticeWake() override { cancel(); }

    void schedule(double seconds, std::function<void()> action) override;
    void cancel() override;
    bool isPending() const { return m_pending && !m_pending->isCancelled(); }

private:
    std::shared_ptr<ContinuousClockSleeping> m_sleeper;
    // Of the pending wake; cancelling also ends its sleep.
    std::optional<CancellationToken> m_pending;
    std::optional<QCoro::Task<>> m_task;
};

// Raises a flag when the main window is in view while the tray icon is not drawn, once that
// has lasted 10 s without interruption; any evaluation finding it otherwise lowers the flag at
// once and starts the 10 s afresh. When the session has no tray host at all the flag goes up at
// the first evaluation that finds the window in view: nothing is going to draw the icon, and a
// bar that came 10 s later would move the screen under the user's pointer. The view layer
// calls `evaluate` on window, screen and application-state changes; the notice itself
// re-evaluates every 60 s.
class MenuBarIconNotice final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isShown READ isShown NOTIFY isShownChanged)
public:
    static constexpr double kHoldSeconds = 10.0;
    static constexpr double kPollSeconds = 60.0;

    MenuBarIconNotice(std::shared_ptr<MenuBarIconLocating> locator,
                      std::shared_ptr<ReviewWindowSourcing> reviewWindow,
                      std::shared_ptr<TimeSource> clock,
                      std::shared_ptr<MenuBarNoticeWakeScheduling> wake,
                      std::shared_ptr<ContinuousClockSleeping> pollSleeper,
                      QObject* parent = nullptr);
    ~MenuBarIconNotice() override;

    bool isShown() const { return m_isShown; }
    std::optional<Instant> heldSince() const { return m_heldSince; }

    void evaluate();

signals:
    void isShownChanged();

private:
    static QCoro::Task<> poll(QPointer<MenuBarIconNotice> self,
                              std::shared_ptr<ContinuousClockSleeping> sleeper,
                              CancellationToken cancelled);
    void setShown(bool shown);

    std::shared_ptr<MenuBarIconLocating> m_locator;
    std::shared_ptr<ReviewWindowSourcing> m_reviewWindow;
    std::shared_ptr<TimeSource> m_clock;
    std::shared_ptr<MenuBarNoticeWakeScheduling> m_wake;
    bool m_isShown = false;
    std::optional<Instant> m_heldSince;
    CancellationToken m_pollCancelled;
    std::optional<QCoro::Task<>> m_pollTask;
};

} // namespace marrowby
