#pragma once

#include "capture/BrowserScripting.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <mutex>

namespace marrowby::test {

// A scripted browser bridge: which applications run, each browser's consent status, and the
// answer to each script text. Records every call (calls arrive on the reader's thread).
class FakeBrowserScripting final : public BrowserScripting {
public:
    struct ConsentCall {
        QString bundleIdentifier;
        bool askUser = false;
        bool operator==(const ConsentCall&) const = default;
    };

    QSet<QString> running;
    // Absent entries answer 0 (granted); a value of nullopt means "cannot describe".
    QHash<QString, std::optional<std::int32_t>> consentStatus;
    // Scripts without an entry fail with -1708.
    QHash<QString, std::variant<QString, std::int32_t>> scriptAnswers;

    bool isApplicationRunning(const QString& bundleIdentifier) override {
        std::lock_guard lock(m_mutex);
        m_runningChecks.append(bundleIdentifier);
        return running.contains(bundleIdentifier);
    }
    std::optional<std::int32_t> automationPermissionStatus(const QString& bundleIdentifier,
                                                           bool askUser) override {
        std::lock_guard lock(m_mutex);
        m_consentCalls.append({bundleIdentifier, askUser});
        return consentStatus.value(bundleIdentifier, std::optional<std::int32_t>(0));
    }
    std::variant<QString, std::int32_t> runScript(const QString& scriptText) override {
        std::lock_guard lock(m_mutex);
        m_scripts.append(scriptText);
        return scriptAnswers.value(scriptText, std::variant<QString, std::int32_t>(-1708));
    }

    QStringList runningChecks() const {
        std::lock_guard lock(m_mutex);
        return m_runningChecks;
    }
    QList<ConsentCall> consentCalls() const {
        std::lock_guard lock(m_mutex);
        return m_consentCalls;
    }
    QStringList scripts() const {
        std::lock_guard lock(m_mutex);
        return m_scripts;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_runningChecks;
    QList<ConsentCall> m_consentCalls;
    QStringList m_scripts;
};

} // namespace marrowby::test
