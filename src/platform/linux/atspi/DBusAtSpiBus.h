#pragma once

#include "platform/linux/atspi/AtSpiBus.h"

#include <QDBusConnection>
#include <QHash>
#include <functional>
#include <memory>
#include <mutex>

struct DBusConnection;
struct DBusMessage;
struct DBusMessageIter;

namespace marrowby {

// The desktop's accessibility bus over D-Bus: its address comes from the bus launcher on the
// session bus (org.a11y.Bus), and the accessibility objects answer on that private bus. Every
// call blocks the calling thread for at most until its deadline.
//
// The launcher is asked through QtDBus; the accessibility bus, asked every 3 s while a browser
// is in front, through a private libdbus connection that the calling thread writes to and
// reads from itself: QtDBus would hand each call to its connection thread and back, which
// costs more than the call.
//
// The accessibility switch is followed rather than asked at every read: the launcher announces
// each change (PropertiesChanged of org.a11y.Status), so the last value it gave stands until it
// announces another, its owner changes, a call on the switch is made or the accessibility bus
// is lost; then it is asked again. The announcements arrive on the thread that made this bus.
//
// Nothing of an answer is logged: a document's attributes carry the full address of a page.
class SwitchWatcher;
struct FollowedSwitch;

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
    DBusConnection* accessibilityBus(QDeadlineTimer deadline);
    void disconnect();
    // One call on the accessibility bus; `read` takes the reply's first argument and gives
    // false when it is not what the method answers.
    AtSpiFailure call(const char* service, const char* path, const char* interface,
                      const char* method, const std::function<void(DBusMessage*)>& arguments,
                      const std::function<bool(DBusMessageIter*)>& read, QDeadlineTimer deadline,
                      bool* answered);
    template <typename T>
    AtSpiResult<T> objectCall(const AtSpiObject& object, const char* interface, const char* method,
                              QDeadlineTimer deadline,
                              const std::function<bool(DBusMessageIter*, T*)>& read,
                              const std::function<void(DBusMessage*)>& arguments = {});

    const std::optional<QDBusConnection> m_sessionBus;
    // What the launcher last said of the switch; shared with the watcher, which may outlive
    // this bus by a moment when they are on different threads.
    const std::shared_ptr<FollowedSwitch> m_switch;
    SwitchWatcher* m_switchWatcher = nullptr;
    std::mutex m_mutex;
    DBusConnection* m_connection = nullptr;
    // Connection names are never reused while a bus runs, so a process once found stays true.
    QHash<QString, std::int64_t> m_processByService;
};

} // namespace marrowby
