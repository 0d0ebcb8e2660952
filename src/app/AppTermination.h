#pragma once

#include "capture/ContinuousClockSleeping.h"
#include "domain/CaptureStatus.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

namespace marrowby {

class CaptureSession;

// The one way the application quits (menus, tray, Ctrl+Q, signals, session end): capture
// closes and saves what it holds, raced against a 3 s deadline on the continuous clock; the
// outcome is logged and then the process is let go. Quitting never hangs on a slow store.
class AppTermination final : public QObject {
    Q_OBJECT
public:
    static constexpr double kFlushDeadline = 3.0;

    // `terminate` lets the process end (QCoreApplication::quit in production).
    AppTermination(std::shared_ptr<ContinuousClockSleeping> sleeper,
                   std::function<void()> terminate, QObject* parent = nullptr);

    // Quits now without an environment; otherwise flushes capture first. Requests made while
    // a flush runs are ignored.
    void requestTermination();

    // The desktop's session is ending (the session manager asks us to save): quit in order.
    void sessionEnding();

    bool isTerminating() const { return m_isTerminating; }
    // The deadline decided the last flush (capture may still be writing; don't wait for it).
    bool deadlineExpired() const { return m_deadlineExpired; }

    // Closing the last window quits only a run hosted by a test runner; otherwise the
    // application lives on in the tray.
    static bool quitsAfterLastWindowClosed();

    // Races `flush` against `deadline` seconds of `sleeper`, logs the outcome and tells
    // whether the deadline decided.
    static QCoro::Task<bool>
    flushAndLog(double deadline, std::shared_ptr<ContinuousClockSleeping> sleeper,
                std::function<QCoro::Task<CaptureShutdownOutcome>()> flush);

signals:
    void terminationFinished();

public:
    // Installed on the application: a Quit event that does not come from a termination under
    // way starts one instead (and is dropped).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void logActivityAtRisk(const CaptureSession& capture);
    static void logOutcome(const std::optional<CaptureShutdownOutcome>& outcome);

    std::shared_ptr<ContinuousClockSleeping> m_sleeper;
    std::function<void()> m_terminate;
    bool m_isTerminating = false;
    bool m_letsQuit = false; // the flush is decided: the process may end
    bool m_deadlineExpired = false;
};

} // namespace marrowby
