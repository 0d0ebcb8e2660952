#include "platform/linux/gnome/GnomeShellWindowSource.h"

#include "domain/Loggers.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <ctime>

namespace marrowby {

namespace {

int askShellVersion() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 0;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion");
    const QDBusMessage answer = bus.call(ask, QDBus::Block, 1000);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return 0;
    // "43.9", "46.rc": the part before the first dot.
    const QString version =
        qvariant_cast<QDBusVariant>(answer.arguments().first()).variant().toString();
    return version.section(u'.', 0, 0).toInt();
}

int remainingMilliseconds(const QDeadlineTimer& deadline) {
    return int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 60000)));
}

QDBusMessage askForFocusedWindow() {
    return QDBusMessage::createMethodCall(
        GnomeShellWindowSource::kService, GnomeShellWindowSource::kObjectPath,
        GnomeShellWindowSource::kInterface, QStringLiteral("GetFocusedWindow"));
}

} // namespace

GnomeShellWindowSource::GnomeShellWindowSource(std::shared_ptr<ActiveWindowTracker> tracker,
                                               QDBusConnection bus, QObject* parent)
    : QObject(parent), m_tracker(std::move(tracker)), m_bus(std::move(bus)) {
    if (!m_bus.isConnected()) {
        qCInfo(captureLog(), "No session bus for GNOME Shell's window reports; window titles "
                             "are not read");
        return;
    }
    // Qt matches the signal against the name's current owner only.
    m_bus.connect(kService, kObjectPath, kInterface, QStringLiteral("FocusedWindowChanged"), this,
                  SLOT(focusedWindowChanged()));
    m_watcher = new QDBusServiceWatcher(kService, m_bus,
                                        QDBusServiceWatcher::WatchForRegistration |
                                            QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &GnomeShellWindowSource::extensionStarted);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &GnomeShellWindowSource::extensionStopped);
}

GnomeShellWindowSource::~GnomeShellWindowSource() {
    if (m_bus.isConnected())
        m_bus.disconnect(kService, kObjectPath, kInterface, QStringLiteral("FocusedWindowChanged"),
                         this, SLOT(focusedWindowChanged()));
    m_tracker->end();
}

bool GnomeShellWindowSource::isRunning() const {
    if (!m_bus.isConnected())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << kService;
    const QDBusMessage answer = m_bus.call(ask, QDBus::Block, 1000);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().first().toBool();
}

bool GnomeShellWindowSource::refresh(QDeadlineTimer deadline) {
    if (!m_bus.isConnected())
        return false;
    const quint64 question = ++m_questions;
    const QDBusMessage answer =
        m_bus.call(askForFocusedWindow(), QDBus::Block, remainingMilliseconds(deadline));
    if (answer.type() != QDBusMessage::ReplyMessage) {
        m_tracker->setLive(false);
        return false;
    }
    publishAnswer(answer.arguments(), question);
    return true;
}

std::optional<ActiveWindow> GnomeShellWindowSource::windowFromAnswer(const QVariantList& arguments,
                                                                     bool* wellFormed) {
    // (focused, wayland, WM_CLASS, WM_CLASS instance, GTK application id, title, process)
    const bool shaped = arguments.size() == 7 &&
                        arguments[0].metaType() == QMetaType::fromType<bool>() &&
                        arguments[1].metaType() == QMetaType::fromType<bool>() &&
                        arguments[6].metaType() == QMetaType::fromType<uint>();
    if (wellFormed)
        *wellFormed = shaped;
    if (!shaped || !arguments[0].toBool())
        return std::nullopt;
    ActiveWindow window;
    const QString wmClass = arguments[2].toString();
    if (arguments[1].toBool()) {
        // A native Wayland window: GNOME gives its app id as the class.
        if (!wmClass.trimmed().isEmpty())
            window.hints.waylandAppId = wmClass;
    } else {
        window.hints.wmClassClass = wmClass;
        window.hints.wmClassInstance = arguments[3].toString();
    }
    const QString gtkId = arguments[4].toString();
    if (!gtkId.trimmed().isEmpty())
        window.hints.gtkApplicationId = gtkId;
    window.title = arguments[5].toString();
    const uint pid = arguments[6].toUInt();
    window.processIdentifier = pid > 0 && pid <= uint(INT32_MAX) ? std::int32_t(pid) : 0;
    return window;
}

void GnomeShellWindowSource::publishAnswer(const QVariantList& arguments, quint64 question) {
    bool wellFormed = false;
    const std::optional<ActiveWindow> window = windowFromAnswer(arguments, &wellFormed);
    if (!wellFormed) {
        qCWarning(captureLog(), "GNOME Shell's extension answered in an unknown shape; its "
                                "window is ignored");
        return;
    }
    // Answers may overtake each other; only a newer one than the last published counts.
    quint64 published = m_published.load();
    do {
        if (question <= published)
            return;
    } while (!m_published.compare_exchange_weak(published, question));
    m_tracker->setLive(true);
    m_tracker->publish(window);
}

void GnomeShellWindowSource::focusedWindowChanged() {
    const quint64 question = ++m_questions;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(askForFocusedWindow(), 1000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, question](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusMessage answer = call->reply();
                if (answer.type() == QDBusMessage::ReplyMessage)
                    publishAnswer(answer.arguments(), question);
                else
                    qCInfo(captureLog(),
                           "GNOME Shell's extension did not say which window is "
                           "focused: %s",
                           qUtf8Printable(answer.errorMessage()));
            });
}

void GnomeShellWindowSource::extensionStarted() {
    qCInfo(captureLog(), "GNOME Shell runs the Marrowby extension; windows come from GNOME "
                         "Shell");
    focusedWindowChanged();
}

void GnomeShellWindowSource::extensionStopped() {
    qCInfo(captureLog(), "The Marrowby extension stopped; window titles are not read until it "
                         "runs again");
    m_tracker->setLive(false);
    m_tracker->publish(std::nullopt);
}

GnomeShellAccessibilityTrustProbe::GnomeShellAccessibilityTrustProbe(
    std::shared_ptr<GnomeShellWindowSource> source)
    : m_source(std::move(source)) {}

bool GnomeShellAccessibilityTrustProbe::isTrusted() {
    return m_source->isRunning();
}

bool GnomeShellAccessibilityTrustProbe::promptForTrust() {
    return isTrusted();
}

MutterIdleProvider::MutterIdleProvider(QDBusConnection bus) : m_bus(std::move(bus)) {}

double MutterIdleProvider::secondsSinceLastInput() {
    if (!m_bus.isConnected())
        return 0;
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Mutter.IdleMonitor"),
        QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
        QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"));
    const QDBusMessage answer = m_bus.call(ask, QDBus::Block, 250);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return 0;
    return double(answer.arguments().first().toULongLong()) / 1000.0;
}

double MutterIdleProvider::awakeSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

namespace {

QStringList systemExtensionsFolders() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    folders.removeAll(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    for (QString& folder : folders)
        folder = QDir(folder).filePath(QStringLiteral("gnome-shell/extensions"));
    return folders;
}

} // namespace

GnomeShellExtensionInstaller::GnomeShellExtensionInstaller(
    std::shared_ptr<GnomeShellWindowSource> source, QString extensionsFolder,
    ShellVersion shellVersion, std::optional<QStringList> systemFolders)
    : m_source(std::move(source)),
      m_extensionsFolder(
          extensionsFolder.isEmpty()
              ? QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                    .filePath(QStringLiteral("gnome-shell/extensions"))
              : std::move(extensionsFolder)),
      m_shellVersion(shellVersion ? std::move(shellVersion) : ShellVersion(askShellVersion)),
      m_systemExtensionsFolders(systemFolders ? std::move(*systemFolders)
                                              : systemExtensionsFolders()) {}

QString GnomeShellExtensionInstaller::builtInFolder(int majorVersion) {
    const QString uuid = GnomeShellWindowSource::kExtensionUuid;
    if (majorVersion == 43 || majorVersion == 44)
        return QStringLiteral(":/marrowby/gnome-shell/") + uuid;
    return QStringLiteral(":/marrowby/gnome-shell/45/") + uuid;
}

QString GnomeShellExtensionInstaller::extensionFolder() const {
    return QDir(m_extensionsFolder).filePath(GnomeShellWindowSource::kExtensionUuid);
}

DesktopExtensionState GnomeShellExtensionInstaller::state() {
    if (m_source && m_source->isRunning())
        return DesktopExtensionState::running;
    const QString metadata =
        GnomeShellWindowSource::kExtensionUuid + QStringLiteral("/metadata.json");
    if (QFile::exists(QDir(m_extensionsFolder).filePath(metadata)))
        return DesktopExtensionState::installed;
    for (const QString& folder : m_systemExtensionsFolders) {
        if (QFile::exists(QDir(folder).filePath(metadata)))
            return DesktopExtensionState::installed;
    }
    return DesktopExtensionState::notInstalled;
}

QString GnomeShellExtensionInstaller::install() {
    const QString target = extensionFolder();
    if (!QDir().mkpath(target))
        return QStringLiteral("The extension could not be installed: the folder %1 could not "
                              "be created.")
            .arg(QDir::toNativeSeparators(target));
    const int version = m_shellVersion();
    QDirIterator files(builtInFolder(version), QDir::Files);
    int copied = 0;
    while (files.hasNext()) {
        const QString from = files.next();
        QFile source(from);
        QSaveFile file(QDir(target).filePath(files.fileName()));
        if (!source.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly) ||
            file.write(source.readAll()) < 0 || !file.commit())
            return QStringLiteral("The extension could not be installed: %1 could not be "
                                  "written (%2).")
                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        ++copied;
    }
    if (copied == 0)
        return QStringLiteral("The extension could not be installed: this copy of Marrowby "
                              "does not carry it.");
    qCInfo(captureLog(),
           "The Marrowby GNOME Shell extension (for GNOME Shell %s) was installed "
           "in %s",
           version == 43 || version == 44 ? "43 and 44" : "45 and later", qUtf8Printable(target));
    return {};
}

} // namespace marrowby
