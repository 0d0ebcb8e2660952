#include "platform/linux/system/LogindBoundaryProvider.h"

#include "capture/SystemBoundaryNotification.h"
#include "domain/Loggers.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QPointer>
#include <atomic>
#include <unistd.h>

namespace marrowby {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kCallTimeoutMilliseconds = 2000;

void logUnavailableOnce(const QString& why) {
    static std::atomic_bool logged = false;
    if (!logged.exchange(true))
        qCInfo(captureLog(), "Sleep and session changes are not observed: %s", qPrintable(why));
}

} // namespace

// Lives on the consumer's thread; deleted when the stream terminates.
class LogindBoundaryWatcher final : public QObject {
    Q_OBJECT
public:
    LogindBoundaryWatcher(QDBusConnection bus, std::shared_ptr<const TimeSource> timeSource,
                          AsyncStreamContinuation<SystemBoundary> continuation)
        : m_bus(std::move(bus)), m_timeSource(std::move(timeSource)),
          m_continuation(std::move(continuation)) {}

    bool start() {
        if (!m_bus.isConnected()) {
            logUnavailableOnce(QStringLiteral("no system bus"));
            return false;
        }
        const bool sleepWatched =
            m_bus.connect(kService, kManagerPath, kManagerInterface,
                          QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
        if (!sleepWatched)
            logUnavailableOnce(QStringLiteral("cannot watch logind"));
        takeInhibitor();

        m_sessionPath = sessionPath();
        if (m_sessionPath.isEmpty()) {
            logUnavailableOnce(QStringLiteral("no logind session for this process"));
            return sleepWatched;
        }
        m_bus.connect(kService, m_sessionPath, kPropertiesInterface,
                      QStringLiteral("PropertiesChanged"), this,
                      SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
        m_sessionActive = sessionActive();
        return true;
    }

private slots:
    void prepareForSleep(bool start) {
        if (start) {
            m_continuation.yield(boundaryFor(SystemBoundaryNotification::willSleep, now()));
            // The boundary is queued: let the computer sleep.
            m_inhibitor = QDBusUnixFileDescriptor();
        } else {
            m_continuation.yield(boundaryFor(SystemBoundaryNotification::didWake, now()));
            takeInhibitor();
        }
    }

    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated) {
        if (interface != kSessionInterface)
            return;
        const auto active = changed.constFind(QStringLiteral("Active"));
        if (active != changed.cend())
            sessionActiveChanged(active->toBool());
        else if (invalidated.contains(QStringLiteral("Active")))
            if (auto value = sessionActive())
                sessionActiveChanged(*value);
    }

private:
    Instant now() const { return m_timeSource->now(); }

    void sessionActiveChanged(bool active) {
        if (m_sessionActive == active)
            return;
        m_sessionActive = active;
        m_continuation.yield(boundaryFor(active
                                             ? SystemBoundaryNotification::sessionDidBecomeActive
                                             : SystemBoundaryNotification::sessionDidResignActive,
                                         now()));
    }

    void takeInhibitor() {
        auto call = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                   QStringLiteral("Inhibit"));
        call << QStringLiteral("sleep") << QStringLiteral("Marrowby")
             << QStringLiteral("Recording when the computer goes to sleep")
             << QStringLiteral("delay");
        // Asynchronous, so waking up never waits for logind.
        auto* pending =
            new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMilliseconds), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* watcher) {
                    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
                    if (reply.isValid())
                        m_inhibitor = reply.value();
                    watcher->deleteLater();
                });
    }

    QString objectPathReply(const QDBusMessage& call) {
        const QDBusReply<QDBusObjectPath> reply =
            m_bus.call(call, QDBus::Block, kCallTimeoutMilliseconds);
        return reply.isValid() ? reply.value().path() : QString();
    }

    QString sessionPath() {
        const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
        if (!sessionId.isEmpty()) {
            auto call = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                       QStringLiteral("GetSession"));
            call << sessionId;
            if (QString path = objectPathReply(call); !path.isEmpty())
                return path;
        }
        auto call = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                   QStringLiteral("GetSessionByPID"));
        call << quint32(::getpid());
        return objectPathReply(call);
    }

    std::optional<bool> sessionActive() {
        auto call = QDBusMessage::createMethodCall(kService, m_sessionPath, kPropertiesInterface,
                                                   QStringLiteral("Get"));
        call << kSessionInterface << QStringLiteral("Active");
        const QDBusReply<QDBusVariant> reply =
            m_bus.call(call, QDBus::Block, kCallTimeoutMilliseconds);
        if (!reply.isValid())
            return std::nullopt;
        return reply.value().variant().toBool();
    }

    QDBusConnection m_bus;
    std::shared_ptr<const TimeSource> m_timeSource;
    AsyncStreamContinuation<SystemBoundary> m_continuation;
    QDBusUnixFileDescriptor m_inhibitor;
    QString m_sessionPath;
    std::optional<bool> m_sessionActive;
};

LogindBoundaryProvider::LogindBoundaryProvider(std::shared_ptr<const TimeSource> timeSource)
    : LogindBoundaryProvider(std::move(timeSource), QDBusConnection::systemBus()) {}

LogindBoundaryProvider::LogindBoundaryProvider(std::shared_ptr<const TimeSource> timeSource,
                                               QDBusConnection bus)
    : m_timeSource(std::move(timeSource)), m_bus(std::move(bus)) {}

AsyncStream<SystemBoundary> LogindBoundaryProvider::boundaries() {
    auto [stream, continuation] = AsyncStream<SystemBoundary>::make();
    auto* watcher = new LogindBoundaryWatcher(m_bus, m_timeSource, continuation);
    if (!watcher->start()) {
        delete watcher;
        return std::move(stream);
    }
    QPointer<LogindBoundaryWatcher> guarded = watcher;
    continuation.setOnTermination([guarded] {
        if (guarded)
            guarded->deleteLater();
    });
    return std::move(stream);
}

} // namespace marrowby

#include "LogindBoundaryProvider.moc"
