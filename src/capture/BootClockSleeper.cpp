#include "capture/BootClockSleeper.h"

#include "domain/Loggers.h"

#include <QCoroSignal>
#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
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

    bool arm(double seconds) {
        itimerspec spec{};
        double whole = 0;
        const double fraction = std::modf(seconds, &whole);
        spec.it_value.tv_sec = time_t(whole);
        spec.it_value.tv_nsec = long(fraction * 1e9);
        // A zero expiry would disarm the timer instead of firing it.
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1;
        return ::timerfd_settime(m_fd, 0, &spec, nullptr) == 0;
    }

private:
    int m_fd;
};

} // namespace

QCoro::Task<> BootClockSleeper::sleep(double seconds) {
    if (!(seconds > 0))
        co_return;
    TimerDescriptor timer;
    if (timer.fd() < 0 || !timer.arm(seconds)) {
        // Without a boot-time timer, awake time is the best this system can measure.
        qCWarning(captureLog(), "Could not arm a boot-time timer; waiting on the awake clock");
        QTimer fallback;
        fallback.setSingleShot(true);
        fallback.start(std::chrono::milliseconds(qint64(std::ceil(seconds * 1000.0))));
        co_await qCoro(&fallback, &QTimer::timeout);
        co_return;
    }
    QSocketNotifier notifier(qintptr(timer.fd()), QSocketNotifier::Read);
    co_await qCoro(&notifier, &QSocketNotifier::activated);
    quint64 expirations = 0;
    [[maybe_unused]] const auto bytes = ::read(timer.fd(), &expirations, sizeof expirations);
}

} // namespace marrowby
