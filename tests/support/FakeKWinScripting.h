#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <mutex>

namespace marrowby::test {

// KWin's scripting interface as Marrowby uses it: scripts are loaded from a file under a plugin
// name, started, asked about and unloaded. A started script's text is kept, so a test can act
// as that script and report windows to whatever it names.
class FakeKWinScriptingObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public:
    QStringList calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    QString startedScript() const {
        std::lock_guard lock(m_mutex);
        return m_started;
    }

public slots:
    int loadScript(const QString& filePath, const QString& pluginName) {
        std::lock_guard lock(m_mutex);
        m_calls.append(QStringLiteral("loadScript|") + pluginName);
        if (m_loaded.contains(pluginName))
            return -1;
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        m_loaded.insert(pluginName, QString::fromUtf8(file.readAll()));
        return ++m_nextId;
    }
    bool unloadScript(const QString& pluginName) {
        std::lock_guard lock(m_mutex);
        m_calls.append(QStringLiteral("unloadScript|") + pluginName);
        return m_loaded.remove(pluginName) > 0;
    }
    bool isScriptLoaded(const QString& pluginName) {
        std::lock_guard lock(m_mutex);
        return m_loaded.contains(pluginName);
    }
    void start() {
        std::lock_guard lock(m_mutex);
        m_calls.append(QStringLiteral("start"));
        for (const QString& text : std::as_const(m_loaded))
            m_started = text;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
    QHash<QString, QString> m_loaded;
    QString m_started;
    int m_nextId = 0;
};

// A fake KWin on a test bus, served from its own thread so that the blocking calls the code
// under test makes on the test's thread are answered.
class FakeKWin {
public:
    explicit FakeKWin(QDBusConnection bus) : m_bus(std::move(bus)) {
        m_scripting.moveToThread(&m_thread);
        m_thread.start();
        m_registered = m_bus.registerService(QStringLiteral("org.kde.KWin")) &&
                       m_bus.registerObject(QStringLiteral("/Scripting"), &m_scripting,
                                            QDBusConnection::ExportAllSlots);
    }
    ~FakeKWin() {
        m_bus.unregisterObject(QStringLiteral("/Scripting"));
        m_bus.unregisterService(QStringLiteral("org.kde.KWin"));
        m_thread.quit();
        m_thread.wait();
    }

    bool isRegistered() const { return m_registered; }
    FakeKWinScriptingObject& scripting() { return m_scripting; }

    // What the started script does with `callDBus`: the same call, to the service, path and
    // interface its text names, with its arguments. Gives the pending reply (the receiver may
    // live on the caller's thread, so nothing here waits).
    QDBusPendingCall scriptCalls(const QString& method, const QStringList& arguments) {
        const QString script = m_scripting.startedScript();
        auto value = [&](const QString& name) {
            const QRegularExpression pattern(QStringLiteral("var %1 = \"([^\"]*)\";").arg(name));
            return pattern.match(script).captured(1);
        };
        QDBusMessage call = QDBusMessage::createMethodCall(value(QStringLiteral("service")),
                                                           value(QStringLiteral("path")),
                                                           value(QStringLiteral("iface")), method);
        for (const QString& argument : arguments)
            call << argument;
        return m_bus.asyncCall(call, 5000);
    }

private:
    QDBusConnection m_bus;
    QThread m_thread;
    FakeKWinScriptingObject m_scripting;
    bool m_registered = false;
};

} // namespace marrowby::test
