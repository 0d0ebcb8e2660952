#pragma once

#include <QDBusConnection>
#include <QObject>
#include <cstdint>

namespace marrowby {

// The running copy's side of the hand-over: it owns the session-bus name
// "dev.tamberwick.marrowby" and answers org.freedesktop.Application.Activate by emitting
// `activationRequested` (the shell shows and raises its main window) with the store folder the
// later launch named in the call's platform data, if any. Without a session bus nothing is
// registered and later launches fall back to window-manager activation.
class ApplicationActivationService final : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("dev.tamberwick.marrowby");
    static inline const QString objectPath = QStringLiteral("/dev/tamberwick/marrowby");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Application");
    // The platform-data entry (a string) naming the store folder a later launch would have used.
    static inline const QString storeDirectoryKey =
        QStringLiteral("dev.tamberwick.marrowby.store-directory");

    explicit ApplicationActivationService(QDBusConnection bus = QDBusConnection::sessionBus(),
                                          QObject* parent = nullptr);
    ~ApplicationActivationService() override;

    bool isRegistered() const { return m_registered; }

signals:
    // `storeDirectory` is empty when the caller named none.
    void activationRequested(const QString& storeDirectory);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

// The second launch's side: brings the copy with process id `processIdentifier` forward,
// through its bus name when that name is owned by exactly that process, else through the
// window manager. Returns whether anything was asked to come forward.
bool activateRunningInstance(std::int32_t processIdentifier,
                             QDBusConnection bus = QDBusConnection::sessionBus());

// A launch's side when the bus name is not its own: whether another connection owns it; if so
// that copy is asked to come forward (its answer is not needed), told the store folder this
// launch would have recorded into (none when empty).
bool activateNameOwner(QDBusConnection bus, const QString& storeDirectory = QString());

} // namespace marrowby
