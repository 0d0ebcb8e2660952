#pragma once

#include <QDBusConnection>
#include <QObject>
#include <cstdint>

namespace marrowby {

// The running copy's side of the hand-over: it owns the session-bus name
// "dev.tamberwick.marrowby" and answers org.freedesktop.Application.Activate by emitting
// `activationRequested` (the shell shows and raises its main window). Without a session bus
// nothing is registered and later launches fall back to window-manager activation.
class ApplicationActivationService final : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("dev.tamberwick.marrowby");
    static inline const QString objectPath = QStringLiteral("/dev/tamberwick/marrowby");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Application");

    explicit ApplicationActivationService(QDBusConnection bus = QDBusConnection::sessionBus(),
                                          QObject* parent = nullptr);
    ~ApplicationActivationService() override;

    bool isRegistered() const { return m_registered; }

signals:
    void activationRequested();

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
// that copy is asked to come forward (its answer is not needed).
bool activateNameOwner(QDBusConnection bus);

} // namespace marrowby
