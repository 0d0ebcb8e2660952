/*
 * Formats retention windows, derives a confirmation request's id and hash from its window and
 * days, and decides whether the daily cleanup is due.
 */
#include "app/RetentionWindow.h"

namespace marrowby {

QString RetentionWindow::displayText() const {
    if (!days)
        return QStringLiteral("Until deleted");
    return QString::number(*days) + (*days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QString RetentionChangeRequest::id() const {
    const QString first = days.isEmpty() ? QString() : days.first().id();
    // For example, 7 days with three affected days gives "7 days-<first day id>-3".
    return window.displayText() + u'-' + first + u'-' + QString::number(days.size());
}

size_t qHash(const RetentionChangeRequest& request, size_t seed) {
    seed = qHash(request.window, seed);
    for (const LocalDay& day : request.days)
        seed = qHash(day, seed);
    return seed;
}

bool isAutomaticCleanupDue(std::optional<Instant> last, Instant now) {
    return !last || now >= *last + 86400.0;
}

} // namespace marrowby
