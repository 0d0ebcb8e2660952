#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <memory>

namespace marrowby {

// The one subsystem under which every logger of the system writes (the application's id).
inline constexpr char kLogSubsystem[] = "dev.tamberwick.marrowby";

// A process-wide logging category "<subsystem>.<category>", created on first use and kept for the
// life of the process; the same category text always gives the same logger. Debug traces (one
// per window switch, for one) are off unless the logging rules turn them on, e.g.
// QT_LOGGING_RULES="dev.tamberwick.marrowby.*.debug=true"; every other level is on.
const QLoggingCategory& makeLogger(const QString& category);

const QLoggingCategory& appLog();         // "dev.tamberwick.marrowby.app"
const QLoggingCategory& captureLog();     // "dev.tamberwick.marrowby.capture"
const QLoggingCategory& persistenceLog(); // "dev.tamberwick.marrowby.persistence"

inline const QLoggingCategory& appLogger() {
    return appLog();
}
inline const QLoggingCategory& captureLogger() {
    return captureLog();
}
inline const QLoggingCategory& persistenceLogger() {
    return persistenceLog();
}

// Records every message logged while it lives (thread-safe), for tests; chains to the previous
// handler. While any capture lives, every level of the system's own categories is enabled, debug
// included. Captures may overlap; each sees the messages logged during its own life.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Entry {
        QString category;
        QtMsgType type;
        QString message;
    };

    QList<Entry> entries() const;
    // The messages of one category (its full name), or of all when none is given.
    QStringList messages(const char* category = nullptr) const;
    void clear();

    struct Store;

private:
    // Shared with the installed handler, so a message being recorded on another thread never
    // outlives its store.
    std::shared_ptr<Store> m_store;
};

} // namespace marrowby
