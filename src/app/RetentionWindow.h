#pragma once

#include "domain/LocalDay.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace marrowby {

// How long observed activity stays on this computer: a number of days, or until the user
// deletes it.
struct RetentionWindow {
    std::optional<std::int64_t> days; // absent: keep until deleted

    static RetentionWindow keepUntilDeleted() { return {}; }
    static RetentionWindow ofDays(std::int64_t n) { return {n}; }
    bool isKeepUntilDeleted() const { return !days; }

    // "Until deleted", or "1 day", "7 days", "0 days".
    QString displayText() const;

    bool operator==(const RetentionWindow&) const = default;
};

inline size_t qHash(const RetentionWindow& window, size_t seed = 0) {
    return window.days ? qHashMulti(seed, true, qint64(*window.days)) : qHash(false, seed);
}

// A shorter window awaiting the user's confirmation, with the days it would remove data from.
struct RetentionChangeRequest {
    RetentionWindow window;
    QList<LocalDay> days;

    // "<window text>-<first day's key>-<day count>"; the key part is empty without days.
    QString id() const;

    bool operator==(const RetentionChangeRequest&) const = default;
};

size_t qHash(const RetentionChangeRequest& request, size_t seed = 0);

// Whether the daily cleanup may run at `now`: never ran, or last ran a full day ago or more.
bool isAutomaticCleanupDue(std::optional<Instant> last, Instant now);

} // namespace marrowby
