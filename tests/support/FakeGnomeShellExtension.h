#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QThread>
#include <QVariantList>

#include <atomic>
#include <mutex>

namespace marrowby::test {

// The focused-window object of Marrowby's GNOME Shell extension, as the extension serves it:
// GetFocusedWindow answers with the window it was given; announce() sends the change signal.
class FakeFocusedWindowObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dev.tamberwick.marrowby.FocusedWindow")
public:
    void setAnswer(QVariantList answer) {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(answer);
    }
    int questions() const { return m_questions; }

public slots:
    void GetFocusedWindow() {
        ++m_questions;
        setDelayedReply(true);
        QVariantList answer;
        {
            std::lock_guard lock(m_mutex);
            answer = m_answer;
        }
        connection().send(message().createReply(answer));
    }

private:
    mutable std::mutex m_mutex;
    QVariantList m_answer{false, false, QString(), QString(), QString(), QString(), 0u};
    std::atomic<int> m_questions{0};
};

// The extension on a test bus, served from its own thread so that blocking calls made on the
// test's thread are answered.
class FakeGnomeShellExtension {
public:
    static QVariantList window(bool wayland, const QString& wmClass, const QString& instance,
                               const QString& gtkId, const QString& title, uint pid) {
        return {true, wayland, wmClass, instance, gtkId, title, pid};
    }

    explicit FakeGnomeShellExtension(QDBusConnection bus) : m_bus(std::move(bus)) {
        m_object.moveToThread(&m_thread);
        m_thread.start();
        m_registered =
            m_bus.registerObject(QStringLiteral("/dev/tamberwick/marrowby/FocusedWindow"),
                                 &m_object, QDBusConnection::ExportAllSlots) &&
            m_bus.registerService(QStringLiteral("dev.tamberwick.marrowby.FocusedWindow"));
    }
    ~FakeGnomeShellExtension() {
        stop();
        m_thread.quit();
        m_thread.wait();
    }
    bool isRegistered() const { return m_registered; }
    FakeFocusedWindowObject& object() { return m_object; }

    // The focus moved: the new window is answered from now on, and the change announced.
    void focus(QVariantList answer) {
        m_object.setAnswer(std::move(answer));
        announce(m_bus);
    }
    // Sends the change signal on `bus` (another connection plays an impostor).
    static void announce(QDBusConnection bus) {
        bus.send(
            QDBusMessage::createSignal(QStringLiteral("/dev/tamberwick/marrowby/FocusedWindow"),
                                       QStringLiteral("dev.tamberwick.marrowby.FocusedWindow"),
                                       QStringLiteral("FocusedWindowChanged")));
    }
    // The extension is turned off: its name and object go.
    void stop() {
        if (!m_registered)
            return;
        m_bus.unregisterService(QStringLiteral("dev.tamberwick.marrowby.FocusedWindow"));
        m_bus.unregisterObject(QStringLiteral("/dev/tamberwick/marrowby/FocusedWindow"));
        m_registered = false;
    }

private:
    QDBusConnection m_bus;
    QThread m_thread;
    FakeFocusedWindowObject m_object;
    bool m_registered = false;
};

} // namespace marrowby::test
