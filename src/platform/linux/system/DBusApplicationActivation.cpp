#include "platform/linux/system/DBusApplicationActivation.h"

#include "platform/linux/x11/X11WindowActivation.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace marrowby {

namespace {

// How long a second launch waits for the running copy to answer its Activate call before it
// goes on (leaving, or bringing the copy forward through the window manager instead).
constexpr int kActivateCallTimeoutMilliseconds = 2000;

class FreedesktopApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit FreedesktopApplicationAdaptor(ApplicationActivationService* service)
        : QDBusAbstractAdaptor(service), m_service(service) {}

public slots:
    void Activate(const QVariantMap& platformData) {
        // Anything else the caller sends (startup ids, tokens) is of no use here.
        const QVariant directory =
            platformData.value(ApplicationActivationService::storeDirectoryKey);
        emit m_service->activationRequested(
            directory.typeId() == QMetaType::QString ? directory.toString() : QString());
    }

private:
    ApplicationActivationService* m_service;
};

} // namespace

ApplicationActivationService::ApplicationActivationService(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    if (!m_bus.isConnected())
        return;
    new FreedesktopApplicationAdaptor(this);
    if (!m_bus.registerObject(objectPath, this))
        return;
    m_registered = m_bus.registerService(serviceName);
    if (!m_registered)
        m_bus.unregisterObject(objectPath);
}

ApplicationActivationService::~ApplicationActivationService() {
    if (!m_registered)
        return;
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
}

bool activateRunningInstance(std::int32_t processIdentifier, QDBusConnection bus) {
    if (processIdentifier <= 0)
        return false;
    if (bus.isConnected() && bus.interface()) {
        // The name is only trusted when the process holding the store lock owns it.
        const auto owner = bus.interface()->servicePid(ApplicationActivationService::serviceName);
        if (owner.isValid() && owner.value() == uint(processIdentifier)) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                ApplicationActivationService::serviceName, ApplicationActivationService::objectPath,
                ApplicationActivationService::interfaceName, QStringLiteral("Activate"));
            call << QVariantMap();
            const QDBusMessage reply =
                bus.call(call, QDBus::Block, kActivateCallTimeoutMilliseconds);
            if (reply.type() == QDBusMessage::ReplyMessage)
                return true;
        }
    }
    return activateWindowsOfProcess(processIdentifier);
}

bool activateNameOwner(QDBusConnection bus, const QString& storeDirectory) {
    if (!bus.isConnected() || !bus.interface())
        return false;
    const auto owner = bus.interface()->serviceOwner(ApplicationActivationService::serviceName);
    if (!owner.isValid() || owner.value().isEmpty() || owner.value() == bus.baseService())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        owner.value(), ApplicationActivationService::objectPath,
        ApplicationActivationService::interfaceName, QStringLiteral("Activate"));
    QVariantMap platformData;
    if (!storeDirectory.isEmpty())
        platformData.insert(ApplicationActivationService::storeDirectoryKey, storeDirectory);
    call << platformData;
    bus.call(call, QDBus::Block, kActivateCallTimeoutMilliseconds);
    return true;
}

} // namespace marrowby

#include "DBusApplicationActivation.moc"
