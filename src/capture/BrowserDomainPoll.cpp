#include "capture/BrowserDomainPoll.h"

#include "capture/BootClockSleeper.h"

#include "domain/Loggers.h"

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <mutex>
#include <sys/timerfd.h>
#include <unistd.h>

namespace marrowby {

namespace {

std::optional<BrowserDomain> domainOf(const BrowserDomainReading& reading) {
    return reading.kind == BrowserDomainReading::Kind::domain ? reading.domainValue : std::nullopt;
}

} // namespace

// What the owner's thread and the reader's thread share; every field under `mutex`. A new
// generation begins with every start and stop, and a read is handed over only while its
// generation is the current one.
struct BrowserDomainPoll::Shared {
    std::mutex mutex;
    std::uint64_t generation = 0;
    bool running = false;
    QString bundleIdentifier;
    double interval = 0;
    std::optional<BrowserDomain> held;
    std::shared_ptr<const StillInFront> stillInFront;
    // Null once the poll is gone: nothing is handed over any more.
    QObject* home = nullptr;
    BrowserDomainPoll* owner = nullptr;
};

// Lives on the reader's thread: one boot-time timer descriptor for the whole poll, re-armed
// after each read, and its notifier.
class BrowserDomainPoll::Ticker final : public QObject {
public:
    Ticker(std::shared_ptr<Shared> shared, BlockingRead read)
        : m_shared(std::move(shared)), m_read(std::move(read)),
          m_fd(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {
        m_fallback.setSingleShot(true);
        connect(&m_fallback, &QTimer::timeout, this, [this] { tick(m_armed); });
    }
    ~Ticker() override {
        delete m_notifier; // before the descriptor it watches is closed
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // On the reader's thread, as every member below.
    void arm(std::uint64_t generation, double seconds) {
        m_armed = generation;
        if (m_fd >= 0 && !m_notifier) {
            m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, [this] {
                std::uint64_t expirations = 0;
                if (::read(m_fd, &expirations, sizeof expirations) > 0)
                    tick(m_armed);
            });
        }
        if (m_fd >= 0 && setBootTimer(m_fd, seconds))
            return;
        if (!m_warned) {
            m_warned = true;
            qCWarning(captureLog(), "Could not arm a boot-time timer; polling on the awake clock");
        }
        m_fallback.start(std::chrono::milliseconds(qint64(std::ceil(seconds * 1000.0))));
    }
    void disarm() {
        m_fallback.stop();
        if (m_fd >= 0)
            setBootTimer(m_fd, 0);
    }

    void tick(std::uint64_t generation) {
        QString bundleIdentifier;
        std::shared_ptr<const StillInFront> stillInFront;
        {
            std::lock_guard lock(m_shared->mutex);
            if (!m_shared->running || m_shared->generation != generation)
                return;
            bundleIdentifier = m_shared->bundleIdentifier;
            stillInFront = m_shared->stillInFront;
        }
        // The user has already switched when the browser is no longer in front; the
        // activation reaches the owner by itself.
        if (!stillInFront || !*stillInFront || (*stillInFront)())
            handOver(generation, m_read(bundleIdentifier));
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->running && m_shared->generation == generation)
            arm(generation, m_shared->interval);
    }

private:
    void handOver(std::uint64_t generation, BrowserDomainReading reading) {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->running || m_shared->generation != generation || !m_shared->home ||
            domainOf(reading) == m_shared->held)
            return;
        // Posted under the lock: the owner clears `home` under it before deleting it, and a
        // posted call to a deleted object never runs.
        BrowserDomainPoll* const owner = m_shared->owner;
        QMetaObject::invokeMethod(
            m_shared->home,
            [owner, generation, reading = std::move(reading)] {
                // A copy: what it calls may start the poll again, replacing `m_changed`.
                if (owner->m_running && owner->m_generation == generation) {
                    const Changed changed = owner->m_changed;
                    changed(reading);
                }
            },
            Qt::QueuedConnection);
    }

    const std::shared_ptr<Shared> m_shared;
    const BlockingRead m_read;
    const int m_fd;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_fallback{this};
    std::uint64_t m_armed = 0;
    bool m_warned = false;
};

BrowserDomainPoll::BrowserDomainPoll(QThread* readerThread, BlockingRead read)
    : m_shared(std::make_shared<Shared>()), m_ticker(new Ticker(m_shared, std::move(read))),
      m_home(std::make_unique<QObject>()) {
    m_ticker->moveToThread(readerThread);
    m_shared->home = m_home.get();
    m_shared->owner = this;
}

BrowserDomainPoll::~BrowserDomainPoll() {
    {
        std::lock_guard lock(m_shared->mutex);
        ++m_shared->generation;
        m_shared->running = false;
        m_shared->home = nullptr;
        m_shared->owner = nullptr;
    }
    // The ticker ends on its own thread, after any read under way there.
    m_ticker->deleteLater();
}

void BrowserDomainPoll::start(QString bundleIdentifier, double interval,
                              std::optional<BrowserDomain> held, StillInFront stillInFront,
                              Changed changed) {
    m_changed = std::move(changed);
    m_running = true;
    {
        std::lock_guard lock(m_shared->mutex);
        m_generation = ++m_shared->generation;
        m_shared->running = true;
        m_shared->bundleIdentifier = std::move(bundleIdentifier);
        m_shared->interval = interval;
        m_shared->held = std::move(held);
        m_shared->stillInFront = std::make_shared<const StillInFront>(std::move(stillInFront));
    }
    QMetaObject::invokeMethod(
        m_ticker,
        [ticker = m_ticker, generation = m_generation, interval] {
            ticker->arm(generation, interval);
        },
        Qt::QueuedConnection);
}

void BrowserDomainPoll::hold(std::optional<BrowserDomain> domain) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->held = std::move(domain);
}

void BrowserDomainPoll::stop() {
    if (!m_running)
        return;
    m_running = false;
    {
        std::lock_guard lock(m_shared->mutex);
        m_generation = ++m_shared->generation;
        m_shared->running = false;
        m_shared->stillInFront.reset();
    }
    QMetaObject::invokeMethod(
        m_ticker, [ticker = m_ticker] { ticker->disarm(); }, Qt::QueuedConnection);
}

void BrowserDomainPoll::readNow() {
    QMetaObject::invokeMethod(
        m_ticker, [ticker = m_ticker, generation = m_generation] { ticker->tick(generation); },
        Qt::QueuedConnection);
}

} // namespace marrowby
