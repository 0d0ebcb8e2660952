#include "platform/linux/system/TimedatedTimeZoneChangeProvider.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QVariantMap>

namespace marrowby {

namespace {

const QString kService = QStringLiteral("org.freedesktop.timedate1");
const QString kPath = QStringLiteral("/org/freedesktop/timedate1");

} // namespace

// Lives on the consumer's thread; deleted when the stream terminates.
class TimeZoneWatcher final : public QObject {
    Q_OBJECT
public:
    TimeZoneWatcher(QDBusConnection bus, const QStringList& zoneFiles,
                    AsyncStreamContinuation<TimeZoneChangeProviding::Change> continuation)
        : m_bus(std::move(bus)), m_zoneFiles(zoneFiles), m_continuation(std::move(continuation)) {
        if (m_bus.isConnected())
            m_bus.connect(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                          QStringLiteral("PropertiesChanged"), this,
                          SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        // The zone file is usually replaced rather than written, which ends a file watch; the
        // folders are watched too so the file can be watched again once it is back.
        m_lastState = zoneFileState();
        watchFiles();
        connect(&m_files, &QFileSystemWatcher::fileChanged, this, [this] { filesChanged(); });
        connect(&m_files, &QFileSystemWatcher::directoryChanged, this,
                [this](const QString&) { filesChanged(); });
    }

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated) {
        if (interface != kService)
            return;
        if (changed.contains(QStringLiteral("Timezone")) ||
            invalidated.contains(QStringLiteral("Timezone")))
            m_continuation.yield({});
    }

private:
    void watchFiles() {
        for (const QString& file : m_zoneFiles) {
            const QFileInfo info(file);
            if (info.exists() || info.isSymLink())
                m_files.addPath(file);
            if (info.dir().exists())
                m_files.addPath(info.absolutePath());
        }
    }

    // What a zone change alters: a link's target, or a file's time and size.
    QStringList zoneFileState() const {
        QStringList state;
        for (const QString& file : m_zoneFiles) {
            const QFileInfo info(file);
            state.append(info.symLinkTarget() + u'|' +
                         QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|' +
                         QString::number(info.size()));
        }
        return state;
    }

    // Other files in the watched folders change too; only a zone file's change counts.
    void filesChanged() {
        watchFiles();
        QStringList state = zoneFileState();
        if (state == m_lastState)
            return;
        m_lastState = std::move(state);
        m_continuation.yield({});
    }

    QDBusConnection m_bus;
    QStringList m_zoneFiles;
    AsyncStreamContinuation<TimeZoneChangeProviding::Change> m_continuation;
    QFileSystemWatcher m_files;
    QStringList m_lastState;
};

TimedatedTimeZoneChangeProvider::TimedatedTimeZoneChangeProvider()
    : TimedatedTimeZoneChangeProvider(
          QDBusConnection::systemBus(),
          {QStringLiteral("/etc/localtime"), QStringLiteral("/etc/timezone")}) {}

TimedatedTimeZoneChangeProvider::TimedatedTimeZoneChangeProvider(QDBusConnection bus,
                                                                 QStringList zoneFiles)
    : m_bus(std::move(bus)), m_zoneFiles(std::move(zoneFiles)) {}

AsyncStream<TimeZoneChangeProviding::Change> TimedatedTimeZoneChangeProvider::timeZoneChanges() {
    auto [stream, continuation] = AsyncStream<Change>::make();
    QPointer<TimeZoneWatcher> watcher = new TimeZoneWatcher(m_bus, m_zoneFiles, continuation);
    continuation.setOnTermination([watcher] {
        if (watcher)
            watcher->deleteLater();
    });
    return std::move(stream);
}

} // namespace marrowby

#include "TimedatedTimeZoneChangeProvider.moc"
