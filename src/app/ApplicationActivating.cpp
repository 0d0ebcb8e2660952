/*
 * Supplies the session-bus implementation of ApplicationActivating, which forwards each request to
 * the D-Bus activation helpers over one connection it keeps for its lifetime.
 */
#include "app/ApplicationActivating.h"

#include "platform/linux/system/DBusApplicationActivation.h"

namespace marrowby {

namespace {

class SessionBusApplicationActivation final : public ApplicationActivating {
public:
    explicit SessionBusApplicationActivation(QDBusConnection bus) : m_bus(std::move(bus)) {}

    bool activateRunningInstance(std::int32_t processIdentifier) override {
        return marrowby::activateRunningInstance(processIdentifier, m_bus);
    }

    bool answerActivations(std::function<void(const QString&)> onActivation) override {
        // Kept in m_service so it stays registered; with the service as the connection's context,
        // the callback stops once the service is destroyed.
        m_service = std::make_unique<ApplicationActivationService>(m_bus);
        QObject::connect(m_service.get(), &ApplicationActivationService::activationRequested,
                         m_service.get(), std::move(onActivation));
        return m_service->isRegistered();
    }

    bool handOverToAnsweringCopy(const QString& storeDirectory) override {
        return activateNameOwner(m_bus, storeDirectory);
    }

private:
    QDBusConnection m_bus;
    std::unique_ptr<ApplicationActivationService> m_service;
};

} // namespace

std::unique_ptr<ApplicationActivating> sessionBusApplicationActivation(bool useSessionBus) {
    // With the bus off, a QDBusConnection built from an empty name is used, so no bus is touched.
    return std::make_unique<SessionBusApplicationActivation>(
        useSessionBus ? QDBusConnection::sessionBus() : QDBusConnection(QString()));
}

} // namespace marrowby
