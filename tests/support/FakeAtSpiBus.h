#pragma once

#include "platform/linux/atspi/AtSpiBus.h"
#include "platform/linux/atspi/BrowserProcesses.h"

#include <QHash>
#include <QStringList>

namespace marrowby::test {

// An accessibility bus with a hand-built tree of objects. Each object answers with what was
// set for it; an object that was never added is gone. `failing` makes every call on one object
// fail in the given way, `switchedOn` is the desktop's accessibility switch.
class FakeAtSpiBus final : public AtSpiBus {
public:
    struct Node {
        std::uint32_t role;
        std::uint64_t states;
        QList<AtSpiObject> children;
        QHash<QString, QString> attributes;
        QList<AtSpiObject> embeds;
    };

    std::optional<bool> switchedOn = true;
    bool enableSucceeds = true;
    std::optional<AtSpiFailure> registryFailure;
    QList<AtSpiObject> registered;
    QHash<QString, std::int64_t> processes; // by service
    QHash<QString, Node> nodes;             // by service and path
    QHash<QString, AtSpiFailure> failing;   // by service and path
    int enableCalls = 0;
    QStringList calls; // "method path" for every call on an object
    // Every call that would cross the accessibility bus (the registry, the bus daemon, objects)
    // and the calls asking for the registered applications, which begin every walk.
    int accessibilityCalls = 0;
    int registryCalls = 0;

    static std::uint64_t bits(std::initializer_list<int> states) {
        std::uint64_t value = 0;
        for (int state : states)
            value |= std::uint64_t(1) << state;
        return value;
    }
    static QString key(const AtSpiObject& object) { return object.service + object.path; }

    // Adds an application of `pid` and returns its root object.
    AtSpiObject addApplication(const QString& service, std::int64_t pid) {
        const AtSpiObject root{service, QStringLiteral("/org/a11y/atspi/accessible/root")};
        registered.append(root);
        processes.insert(service, pid);
        nodes.insert(key(root), Node{75, bits({AtSpiState::showing}), {}, {}, {}});
        return root;
    }
    AtSpiObject add(const AtSpiObject& parent, const QString& path, std::uint32_t role,
                    std::uint64_t states, QHash<QString, QString> attributes = {}) {
        const AtSpiObject object{parent.service, path};
        nodes.insert(key(object), Node{role, states, {}, std::move(attributes), {}});
        nodes[key(parent)].children.append(object);
        return object;
    }

    std::optional<bool> isAccessibilityEnabled(QDeadlineTimer) override { return switchedOn; }
    bool enableAccessibility(QDeadlineTimer) override {
        ++enableCalls;
        if (enableSucceeds)
            switchedOn = true;
        return enableSucceeds;
    }
    AtSpiResult<QList<AtSpiObject>> applications(QDeadlineTimer) override {
        ++accessibilityCalls;
        ++registryCalls;
        if (registryFailure)
            return *registryFailure;
        return registered;
    }
    AtSpiResult<std::int64_t> processOf(const AtSpiObject& application, QDeadlineTimer) override {
        ++accessibilityCalls;
        if (!processes.contains(application.service))
            return AtSpiFailure::gone;
        return processes.value(application.service);
    }
    AtSpiResult<QList<AtSpiObject>> children(const AtSpiObject& object,
                                             QDeadlineTimer deadline) override {
        return answer<QList<AtSpiObject>>(object, QStringLiteral("children"), deadline,
                                          [](const Node& node) { return node.children; });
    }
    AtSpiResult<QList<AtSpiObject>> embedded(const AtSpiObject& object,
                                             QDeadlineTimer deadline) override {
        return answer<QList<AtSpiObject>>(object, QStringLiteral("embedded"), deadline,
                                          [](const Node& node) { return node.embeds; });
    }
    AtSpiResult<std::uint32_t> role(const AtSpiObject& object, QDeadlineTimer deadline) override {
        return answer<std::uint32_t>(object, QStringLiteral("role"), deadline,
                                     [](const Node& node) { return node.role; });
    }
    AtSpiResult<std::uint64_t> states(const AtSpiObject& object, QDeadlineTimer deadline) override {
        return answer<std::uint64_t>(object, QStringLiteral("states"), deadline,
                                     [](const Node& node) { return node.states; });
    }
    AtSpiResult<QString> documentAttribute(const AtSpiObject& document, const QString& name,
                                           QDeadlineTimer deadline) override {
        return answer<QString>(document, QStringLiteral("attribute ") + name, deadline,
                               [&](const Node& node) { return node.attributes.value(name); });
    }

private:
    template <typename T, typename F>
    AtSpiResult<T> answer(const AtSpiObject& object, const QString& method, QDeadlineTimer deadline,
                          F read) {
        calls.append(method + QLatin1Char(' ') + object.path);
        ++accessibilityCalls;
        if (deadline.hasExpired())
            return AtSpiFailure::timedOut;
        if (const auto failure = failing.constFind(key(object)); failure != failing.constEnd())
            return *failure;
        const auto node = nodes.constFind(key(object));
        if (node == nodes.constEnd())
            return AtSpiFailure::gone;
        return read(*node);
    }
};

// Processes by desktop identity, as set.
class FakeBrowserProcesses final : public BrowserProcessLocating {
public:
    QHash<QString, QList<std::int64_t>> byIdentity;
    int scans = 0;
    bool belongsTo(std::int64_t process, const QString& desktopIdentity) override {
        return byIdentity.value(desktopIdentity).contains(process);
    }
    bool isRunning(const QString& desktopIdentity) override {
        ++scans;
        return !byIdentity.value(desktopIdentity).isEmpty();
    }
};

} // namespace marrowby::test
