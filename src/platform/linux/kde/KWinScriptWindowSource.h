#pragma once

#include "capture/AccessibilityTrustProbing.h"
#include "platform/linux/wayland/ActiveWindowTracker.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

namespace marrowby {

// The focused window on KDE Plasma. KWin tells Wayland clients nothing about other windows, so
// Marrowby loads a small script into KWin (over KWin's scripting interface on the session bus)
// that reports the active window's resource class and name, desktop file, caption and process
// to this object whenever another window becomes active or the active one changes its caption.
//
// Only KWin may report: a call from any other bus client is refused. The script names this
// process's own bus connection, so it reports to no one else, and it is unloaded when the
// source goes.
class KWinScriptWindowSource final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dev.tamberwick.marrowby.KWinWindow")
public:
    static inline const QString kObjectPath = QStringLiteral("/dev/tamberwick/marrowby/KWinWindow");
    static inline const QString kInterface = QStringLiteral("dev.tamberwick.marrowby.KWinWindow");
    static inline const QString kPluginName =
        QStringLiteral("dev.tamberwick.marrowby.activewindow");
    static inline const QString kKWinService = QStringLiteral("org.kde.KWin");

    // `scriptFolder` receives the script file KWin reads; empty: the user's runtime folder.
    KWinScriptWindowSource(std::shared_ptr<ActiveWindowTracker> tracker, QDBusConnection bus,
                           QString scriptFolder = {}, QObject* parent = nullptr);
    ~KWinScriptWindowSource() override;

    // Loads the script into KWin unless KWin already runs it; true when it does. Safe to call
    // from any thread; each KWin call waits at most 2 s.
    bool ensureLoaded();

    // The script's text, reporting to `service` at `path`; empty when either is not a valid
    // bus name or object path.
    static QString scriptText(const QString& service, const QString& path);

public slots:
    // Called by the script. The process id comes as text, as scripts pass every value.
    Q_SCRIPTABLE void WindowActivated(const QString& resourceClass, const QString& resourceName,
                                      const QString& desktopFileName, const QString& caption,
                                      const QString& processIdentifier);
    Q_SCRIPTABLE void NoActiveWindow();

private:
    bool isFromKWin();
    void unload();

    const std::shared_ptr<ActiveWindowTracker> m_tracker;
    QDBusConnection m_bus;
    const QString m_scriptPath;
    bool m_registered = false;
    std::mutex m_loadMutex;
    bool m_loaded = false; // guarded by m_loadMutex
    QString m_kwinOwner;   // main thread only
};

// Window access on KDE Plasma: granted while KWin runs Marrowby's script; checking again loads
// it again if KWin restarted or dropped it. There is nothing to prompt for.
class KWinAccessibilityTrustProbe final : public AccessibilityTrustProbing {
public:
    explicit KWinAccessibilityTrustProbe(std::shared_ptr<KWinScriptWindowSource> source);

    bool isTrusted() override;
    bool promptForTrust() override;

private:
    const std::shared_ptr<KWinScriptWindowSource> m_source;
};

} // namespace marrowby
