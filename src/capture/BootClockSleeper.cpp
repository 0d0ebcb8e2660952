#include "capture/BootClockSleeper.h"

#include "domain/Loggers.h"

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
#include <coroutine>
#include <memory>
#include <sys/timerfd.h>
#include <unistd.h>

namespace marrowby {

namespace {

// Owns one timer descriptor for the length of one sleep.
class TimerDescriptor {
public:
    TimerDescriptor() : m_fd(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {}
    ~TimerDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TimerDescriptor(const TimerDescriptor&) = delete;
    TimerDescriptor& operator=(const TimerDescriptor&) = delete;

    int fd() const { return m_fd; }

    bool arm(double seconds) { return setBootTimer(m_fd, seconds); }

private:
    int m_fd;
};

// Ends one sleep, whichever comes first: the boot-time timer, the awake-time fallback or a
// cancellation. It resumes the sleeper from the signal or posted call that ends it; since
// resuming may end the sleep's frame, the alarm is deleted later, never inside its own signal.
// (The signals are connected to slots without arguments: QCoro's signal awaiter binds the
// private-signal tag argument through a null pointer.)
class SleepAlarm final : public QObject {
public:
    void ring() {
        if (m_rung)
            return;
        m_rung = true;
        if (m_notifier)
            m_notifier->setEnabled(false);
        m_fallback.stop();
        if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

    void watch(int fd) {
        m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { ring(); });
    }
    void ringAfter(double seconds) {
        m_fallback.setSingleShot(true);
        connect(&m_fallback, &QTimer::timeout, this, [this] { ring(); });
        m_fallback.start(std::chrono::milliseconds(qint64(std::ceil(seconds * 1000.0))));
    }

    struct Awaiter {
        SleepAlarm* alarm;
        bool await_ready() const noexcept { return alarm->m_rung; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { alarm->m_waiter = handle; }
        void await_resume() const noexcept {}
    };

private:
    bool m_rung = false;
    std::coroutine_handle<> m_waiter;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_fallback;
};

} // namespace

bool setBootTimer(int fd, double seconds) {
    itimerspec spec{};
    if (seconds > 0) {
        double whole = 0;
        const double fraction = std::modf(seconds, &whole);
        spec.it_value.tv_sec = time_t(whole);
        spec.it_value.tv_nsec = long(fraction * 1e9);
        // A zero expiry would disarm the timer instead of firing it.
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1;
    }
    return ::timerfd_settime(fd, 0, &spec, nullptr) == 0;
}

QCoro::Task<> BootClockSleeper::sleep(double seconds, CancellationToken token) {
    if (!(seconds > 0) || token.isCancelled())
        co_return;
    const std::shared_ptr<SleepAlarm> alarm(new SleepAlarm,
                                            [](SleepAlarm* object) { object->deleteLater(); });
    TimerDescriptor timer;
    if (timer.fd() >= 0 && timer.arm(seconds)) {
        alarm->watch(timer.fd());
    } else {
        // Without a boot-time timer, awake time is the best this system can measure.
        qCWarning(captureLog(), "Could not arm a boot-time timer; waiting on the awake clock");
        alarm->ringAfter(seconds);
    }
    // Posted, so a cancellation never resumes the sleeper inside `cancel`; the registration
    // ends before the alarm is let go of, and a call posted to a deleted alarm never runs.
    SleepAlarm* const target = alarm.get();
    const CancellationToken::Registration cancellation = token.onCancel([target] {
        QMetaObject::invokeMethod(
            target, [target] { target->ring(); }, Qt::QueuedConnection);
    });
    co_await SleepAlarm::Awaiter{target};
}

} // namespace marrowby
