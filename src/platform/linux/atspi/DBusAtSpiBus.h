#pragma once

#include "platform/linux/atspi/AtSpiBus.h"

#include <QDBusConnection>
#include <QHash>
#include <mutex>

class QDBusMessage;

namespace marrowby {

// The desktop's accessibility bus over D-Bus: its address comes from the bus launcher on the
// session bus (org.a11y.Bus), and the accessibility objects answer on that private bus. Every
// call blocks the calling thread for at most until its deadline.
//
// Nothing of an answer is logged: a document's attributes carry the full address of a page.
class DBusAtSpiBus final : public AtSpiBus {
public:
    // `sessionBus` names the bus the launcher is on; by default the user's session bus.
    explicit DBusAtSpiBus(std::optional<QDBusConnection> sessionBus = std::nullopt);
    ~DBusAtSpiBus() override;

    std::optional<bool> isAccessibilityEnabled(QDeadlineTimer deadline) override;
    bool enableAccessibility(QDeadlineTimer deadline) override;
    AtSpiResult<QList<AtSpiObject>> applications(QDeadlineTimer deadline) override;
    AtSpiResult<std::int64_t> processOf(const AtSpiObject& application,
                                        QDeadlineTimer deadline) override;
    AtSpiResult<QList<AtSpiObject>> children(const AtSpiObject& object,
                                             QDeadlineTimer deadline) override;
    AtSpiResult<QList<AtSpiObject>> embedded(const AtSpiObject& object,
                                             QDeadlineTimer deadline) override;
    AtSpiResult<std::uint32_t> role(const AtSpiObject& object, QDeadlineTimer deadline) override;
    AtSpiResult<std::uint64_t> states(const AtSpiObject& object, QDeadlineTimer deadline) override;
    AtSpiResult<QString> documentAttribute(const AtSpiObject& document, const QString& name,
                                           QDeadlineTimer deadline) override;

private:
    QDBusConnection sessionBus() const;
    // The accessibility bus, connected on first use and again after it went away.
    std::optional<QDBusConnection> accessibilityBus(QDeadlineTimer deadline);
    AtSpiResult<QDBusMessage> call(const QDBusMessage& message, QDeadlineTimer deadline);

    const std::optional<QDBusConnection> m_sessionBus;
    std::mutex m_mutex;
    QString m_connectionName;
    bool m_connected = false;
    // Connection names are never reused while a bus runs, so a process once found stays true.
    QHash<QString, std::int64_t> m_processByService;
};

} // namespace marrowby
