#pragma once

#include "capture/AccessibilityTrustProbing.h"
#include "capture/DesktopExtensionInstalling.h"
#include "capture/IdleStateProviding.h"
#include "platform/linux/wayland/ActiveWindowTracker.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace marrowby {

// The focused window on GNOME Shell. GNOME tells Wayland clients nothing about other windows;
// the small extension Marrowby ships (data/gnome-shell) answers on the session bus under its
// own name with the focused window's class, GTK application id, title and process, and
// announces each change with a signal that carries nothing. This source asks again at each
// announcement and publishes the answer.
//
// Signals are taken only from the current owner of the extension's name (the bus tells us
// who that is), and an answer that arrives after a newer question is dropped.
class GnomeShellWindowSource final : public QObject {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("dev.tamberwick.marrowby.FocusedWindow");
    static inline const QString kObjectPath =
        QStringLiteral("/dev/tamberwick/marrowby/FocusedWindow");
    static inline const QString kInterface =
        QStringLiteral("dev.tamberwick.marrowby.FocusedWindow");
    static inline const QString kExtensionUuid = QStringLiteral("marrowby@tamberwick.dev");

    GnomeShellWindowSource(std::shared_ptr<ActiveWindowTracker> tracker, QDBusConnection bus,
                           QObject* parent = nullptr);
    ~GnomeShellWindowSource() override;

    // Whether the extension answers on the bus now. Safe from any thread.
    bool isRunning() const;
    // Asks the extension for the focused window and publishes it, waiting at most until
    // `deadline`; false when it did not answer. Safe from any thread.
    bool refresh(QDeadlineTimer deadline);

    // The window an answer of GetFocusedWindow describes; nothing when no window has the
    // focus or the answer is not of the expected shape.
    static std::optional<ActiveWindow> windowFromAnswer(const QVariantList& arguments,
                                                        bool* wellFormed = nullptr);

private slots:
    void focusedWindowChanged();
    void extensionStarted();
    void extensionStopped();

private:
    void publishAnswer(const QVariantList& arguments, quint64 question);

    const std::shared_ptr<ActiveWindowTracker> m_tracker;
    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    std::atomic<quint64> m_questions{0};
    std::atomic<quint64> m_published{0};
};

// Window access on GNOME Shell: granted while Marrowby's extension runs. There is nothing to
// prompt for: turning the extension on is GNOME's question to the user.
class GnomeShellAccessibilityTrustProbe final : public AccessibilityTrustProbing {
public:
    explicit GnomeShellAccessibilityTrustProbe(std::shared_ptr<GnomeShellWindowSource> source);

    bool isTrusted() override;
    bool promptForTrust() override;

private:
    const std::shared_ptr<GnomeShellWindowSource> m_source;
};

// Idleness from Mutter's idle monitor on the session bus, and awake time from
// CLOCK_MONOTONIC. When Mutter does not answer in time the user counts as active, so no idle
// time is ever invented.
class MutterIdleProvider final : public IdleStateProviding {
public:
    explicit MutterIdleProvider(QDBusConnection bus);

    double secondsSinceLastInput() override;
    double awakeSeconds() override;

private:
    QDBusConnection m_bus;
};

// Installs the extension into the user's GNOME Shell extensions folder
// ($XDG_DATA_HOME/gnome-shell/extensions/<uuid>), from the copy built into Marrowby. A copy a
// package installed for every user (gnome-shell/extensions under the system's data folders)
// counts as installed as well: GNOME Shell lists it, and the user only has to turn it on.
class GnomeShellExtensionInstaller final : public DesktopExtensionInstalling {
public:
    // The running GNOME Shell's major version; 0 when it does not say.
    using ShellVersion = std::function<int()>;

    // `extensionsFolder` empty: the user's own. `shellVersion` empty: GNOME Shell is asked over
    // the session bus. `systemExtensionsFolders` absent: those under $XDG_DATA_DIRS.
    GnomeShellExtensionInstaller(std::shared_ptr<GnomeShellWindowSource> source,
                                 QString extensionsFolder = {}, ShellVersion shellVersion = {},
                                 std::optional<QStringList> systemExtensionsFolders = {});

    // Where the copy for a GNOME Shell of `majorVersion` lies among Marrowby's resources:
    // GNOME Shell 45 and later load extensions as modules, 43 and 44 as scripts. A shell that
    // does not say gets the module, as every GNOME Shell released since 2023 wants.
    static QString builtInFolder(int majorVersion);

    DesktopExtensionState state() override;
    QString install() override;

    QString extensionFolder() const;

private:
    const std::shared_ptr<GnomeShellWindowSource> m_source;
    const QString m_extensionsFolder;
    const ShellVersion m_shellVersion;
    const QStringList m_systemExtensionsFolders;
};

} // namespace marrowby
