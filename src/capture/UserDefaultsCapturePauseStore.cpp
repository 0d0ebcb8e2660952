/*
 * Reads and writes a capture pause as three preference entries: a kind text, and, for a timed
 * pause, its deadline and length. An indefinite pause, or no pause, leaves the other two entries
 * empty.
 */
#include "capture/UserDefaultsCapturePauseStore.h"

namespace marrowby {

namespace {
const QString kIndefinite = QStringLiteral("indefinite");
const QString kTimed = QStringLiteral("timed");
} // namespace

std::optional<CapturePause> UserDefaultsCapturePauseStore::load() const {
    const QVariant kind = m_defaults.object(kindKey);
    // A missing or non-text kind means no pause, and so does an unrecognised text below.
    if (!preference::isText(kind))
        return std::nullopt;
    const QString text = kind.toString();
    if (text == kIndefinite)
        return CapturePause::indefinite();
    if (text != kTimed)
        return std::nullopt;
    const QVariant deadline = m_defaults.object(deadlineKey);
    // A timed kind without a stored date loads as no pause, not as a pause without an end.
    if (!preference::isDate(deadline))
        return std::nullopt;
    const QVariant length = m_defaults.object(lengthKey);
    // A missing or non-numeric length loads as 0.0, while the deadline still holds.
    return CapturePause::until(deadline.value<Instant>(),
                               preference::isNumber(length) ? length.toDouble() : 0.0);
}

void UserDefaultsCapturePauseStore::save(const std::optional<CapturePause>& pause) {
    if (!pause) {
        // Empty values are written to all three keys together, so no deadline or length from an
        // earlier timed pause is left behind.
        m_defaults.setObject({}, kindKey);
        m_defaults.setObject({}, deadlineKey);
        m_defaults.setObject({}, lengthKey);
    } else if (pause->kind == CapturePause::Kind::indefinite) {
        m_defaults.setObject(kIndefinite, kindKey);
        m_defaults.setObject({}, deadlineKey);
        m_defaults.setObject({}, lengthKey);
    } else {
        m_defaults.setObject(kTimed, kindKey);
        m_defaults.setObject(preference::date(pause->deadline), deadlineKey);
        m_defaults.setObject(pause->length, lengthKey);
    }
}

} // namespace marrowby
