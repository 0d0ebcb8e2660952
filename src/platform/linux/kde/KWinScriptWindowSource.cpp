#include "platform/linux/kde/KWinScriptWindowSource.h"

#include "domain/Loggers.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace marrowby {

namespace {

constexpr int kKWinCallTimeoutMilliseconds = 2000;

// Every value goes over as text: KWin hands script numbers to D-Bus as doubles, which would not
// match a typed signature, and absent values become empty texts.
const char* const kScriptTemplate =
    R"JS(// Marrowby: reports the active window to Marrowby's own D-Bus object. Loaded by Marrowby
// when it starts and unloaded when it quits.
(function () {
    var service = "%1";
    var path = "%2";
    var iface = "dev.tamberwick.marrowby.KWinWindow";
    function text(value) {
        return value === undefined || value === null ? "" : String(value);
    }
    function report(window) {
        if (!window) {
            callDBus(service, path, iface, "NoActiveWindow");
            return;
        }
        callDBus(service, path, iface, "WindowActivated", text(window.resourceClass),
                 text(window.resourceName), text(window.desktopFileName), text(window.caption),
                 text(window.pid));
    }
    var watched = {};
    function activated(window) {
        if (window && !watched[window.internalId]) {
            watched[window.internalId] = true;
            window.captionChanged.connect(function () {
                if (window.active)
                    report(window);
            });
        }
        report(window);
    }
    // KWin 6 speaks of windows, KWin 5 of clients.
    var activation = workspace.windowActivated || workspace.clientActivated;
    activation.connect(activated);
    activated(workspace.activeWindow || workspace.activeClient);
})();
)JS";

QDBusMessage callScripting(const QDBusConnection& bus, const QString& method,
                           const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        KWinScriptWindowSource::kKWinService, QStringLiteral("/Scripting"),
        QStringLiteral("org.kde.kwin.Scripting"), method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, kKWinCallTimeoutMilliseconds);
}

QString defaultScriptFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

KWinScriptWindowSource::KWinScriptWindowSource(std::shared_ptr<ActiveWindowTracker> tracker,
                                               QDBusConnection bus, QString scriptFolder,
                                               QObject* parent)
    : QObject(parent), m_tracker(std::move(tracker)), m_bus(std::move(bus)),
      m_scriptPath(
          QDir(scriptFolder.isEmpty() ? defaultScriptFolder() : scriptFolder)
              .filePath(
                  QStringLiteral("marrowby-kwin-%1.js").arg(QCoreApplication::applicationPid()))) {
    m_registered = m_bus.isConnected() &&
                   m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots);
    if (!m_registered)
        qCInfo(captureLog(), "No session bus for KWin's window reports; window titles are not "
                             "read");
}

KWinScriptWindowSource::~KWinScriptWindowSource() {
    unload();
    if (m_registered)
        m_bus.unregisterObject(kObjectPath);
    m_tracker->end();
}

QString KWinScriptWindowSource::scriptText(const QString& service, const QString& path) {
    static const QRegularExpression busName(QStringLiteral("^:?[A-Za-z0-9_.\\-]+$"));
    static const QRegularExpression objectPath(QStringLiteral("^(/[A-Za-z0-9_]+)+$"));
    if (!busName.match(service).hasMatch() || !objectPath.match(path).hasMatch())
        return {};
    return QString::fromUtf8(kScriptTemplate).arg(service, path);
}

bool KWinScriptWindowSource::ensureLoaded() {
    std::lock_guard lock(m_loadMutex);
    if (!m_registered)
        return false;
    if (m_loaded) {
        const QDBusReply<bool> running =
            callScripting(m_bus, QStringLiteral("isScriptLoaded"), {kPluginName});
        if (running.isValid() && running.value())
            return true;
        m_loaded = false;
        m_tracker->setLive(false);
    }
    if (!m_bus.interface()->isServiceRegistered(kKWinService))
        return false;

    const QString text = scriptText(m_bus.baseService(), kObjectPath);
    QSaveFile file(m_scriptPath);
    if (text.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 ||
        !file.commit()) {
        qCWarning(captureLog(), "The KWin window script could not be written to %s",
                  qUtf8Printable(m_scriptPath));
        return false;
    }
    // A copy left behind by an earlier run (or an older Marrowby) goes first.
    callScripting(m_bus, QStringLiteral("unloadScript"), {kPluginName});
    const QDBusReply<int> id =
        callScripting(m_bus, QStringLiteral("loadScript"), {m_scriptPath, kPluginName});
    if (!id.isValid() || id.value() < 0) {
        qCInfo(captureLog(), "KWin did not load the window script: %s",
               qUtf8Printable(id.error().message()));
        return false;
    }
    const QDBusMessage started = callScripting(m_bus, QStringLiteral("start"));
    if (started.type() == QDBusMessage::ErrorMessage) {
        qCInfo(captureLog(), "KWin did not start the window script: %s",
               qUtf8Printable(started.errorMessage()));
        return false;
    }
    m_loaded = true;
    m_tracker->setLive(true);
    qCInfo(captureLog(), "KWin runs the window script; windows come from KWin");
    return true;
}

void KWinScriptWindowSource::unload() {
    std::lock_guard lock(m_loadMutex);
    if (m_loaded) {
        callScripting(m_bus, QStringLiteral("unloadScript"), {kPluginName});
        m_loaded = false;
    }
    QFile::remove(m_scriptPath);
}

bool KWinScriptWindowSource::isFromKWin() {
    if (!calledFromDBus())
        return false;
    const QString sender = message().service();
    if (sender.isEmpty())
        return false;
    if (sender != m_kwinOwner) {
        // KWin may have restarted since the last report: ask the bus who owns its name now.
        const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(kKWinService);
        m_kwinOwner = owner.isValid() ? owner.value() : QString();
    }
    if (sender == m_kwinOwner)
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only KWin reports the active window"));
    return false;
}

void KWinScriptWindowSource::WindowActivated(const QString& resourceClass,
                                             const QString& resourceName,
                                             const QString& desktopFileName, const QString& caption,
                                             const QString& processIdentifier) {
    if (!isFromKWin())
        return;
    ActiveWindow window;
    window.hints.wmClassClass = resourceClass;
    window.hints.wmClassInstance = resourceName;
    if (!desktopFileName.trimmed().isEmpty())
        window.hints.kdeDesktopFile = desktopFileName;
    window.title = caption;
    bool ok = false;
    const int pid = processIdentifier.trimmed().toInt(&ok);
    window.processIdentifier = ok && pid > 0 ? pid : 0;
    m_tracker->setLive(true);
    m_tracker->publish(window);
}

void KWinScriptWindowSource::NoActiveWindow() {
    if (!isFromKWin())
        return;
    m_tracker->publish(std::nullopt);
}

KWinAccessibilityTrustProbe::KWinAccessibilityTrustProbe(
    std::shared_ptr<KWinScriptWindowSource> source)
    : m_source(std::move(source)) {}

bool KWinAccessibilityTrustProbe::isTrusted() {
    return m_source->ensureLoaded();
}

bool KWinAccessibilityTrustProbe::promptForTrust() {
    return isTrusted();
}

} // namespace marrowby
