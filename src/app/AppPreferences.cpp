/*
 * Reads and writes the user's settings through a PreferenceStoring store. The constructor reads
 * each key once through tolerant readers that fall back to a default. Each setter writes the store
 * first, then updates the cached field and signals only when the value changed.
 */
#include "app/AppPreferences.h"

#include "app/AssignIfChanged.h"

#include <cmath>
#include <limits>

namespace marrowby {

// Accepts a real boolean, or a number that is exactly 0 or 1 (1.0 gives true); any other number,
// such as 2, or any other kind gives nullopt, so the caller keeps its default.
std::optional<bool> AppPreferences::readBoolean(const QVariant& value) {
    if (preference::isBoolean(value))
        return value.toBool();
    if (preference::isNumber(value)) {
        const double number = value.toDouble();
        if (number == 0.0 || number == 1.0)
            return number == 1.0;
    }
    return std::nullopt;
}

std::optional<std::int64_t> AppPreferences::readInteger(const QVariant& value) {
    if (!preference::isNumber(value))
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Stored numbers are outside input: only an exact integer inside 64 bits counts.
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::trunc(number) != number ||
            number < -9223372036854775808.0 || number >= 9223372036854775808.0)
            return std::nullopt;
        return std::int64_t(number);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort: {
        const qulonglong number = value.toULongLong();
        // An unsigned value above the int64 maximum, such as 2^63, would turn negative in the
        // cast, so it is refused.
        if (number > qulonglong(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(number);
    }
    default:
        return std::int64_t(value.toLongLong());
    }
}

AppPreferences::AppPreferences(std::shared_ptr<PreferenceStoring> store, QObject* parent)
    : QObject(parent), m_store(std::move(store)) {
    m_hasCompletedOnboarding = readBoolean(m_store->object(onboardingKey)).value_or(false);
    m_retainsTitleContext = readBoolean(m_store->object(titleContextKey)).value_or(true);
    m_browserContextEnabled = readBoolean(m_store->object(browserContextKey)).value_or(false);
    // A missing, non-integer, zero or negative day count leaves the default window.
    if (auto days = readInteger(m_store->object(retentionDaysKey)); days && *days > 0)
        m_retentionWindow = RetentionWindow::ofDays(*days);
    m_automaticCleanupEnabled = readBoolean(m_store->object(automaticCleanupKey)).value_or(false);
    if (QVariant last = m_store->object(lastCleanupKey); preference::isDate(last))
        m_lastAutomaticCleanup = last.value<Instant>();
    const QVariant mode = m_store->object(defaultExportModeKey);
    // Only the exact text "detailed" selects detailed; anything else, including a missing key,
    // gives summarized.
    m_defaultExportMode = preference::isText(mode) && mode.toString() == QLatin1String("detailed")
                              ? ExportMode::detailed
                              : ExportMode::summarized;
}

void AppPreferences::setHasCompletedOnboarding(bool value) {
    // The store is written even when the value is unchanged; only the signal depends on a change.
    m_store->setObject(value, onboardingKey);
    assignIfChanged(this, m_hasCompletedOnboarding, value,
                    &AppPreferences::hasCompletedOnboardingChanged);
}

void AppPreferences::setRetainsTitleContext(bool value) {
    m_store->setObject(value, titleContextKey);
    assignIfChanged(this, m_retainsTitleContext, value,
                    &AppPreferences::retainsTitleContextChanged);
}

void AppPreferences::setBrowserContextEnabled(bool value) {
    m_store->setObject(value, browserContextKey);
    assignIfChanged(this, m_browserContextEnabled, value,
                    &AppPreferences::browserContextEnabledChanged);
}

void AppPreferences::setRetentionWindow(RetentionWindow value) {
    // A window with no day count is written as an empty QVariant.
    m_store->setObject(value.days ? QVariant(qlonglong(*value.days)) : QVariant(),
                       retentionDaysKey);
    assignIfChanged(this, m_retentionWindow, value, &AppPreferences::retentionWindowChanged);
}

void AppPreferences::setAutomaticCleanupEnabled(bool value) {
    m_store->setObject(value, automaticCleanupKey);
    assignIfChanged(this, m_automaticCleanupEnabled, value,
                    &AppPreferences::automaticCleanupEnabledChanged);
}

void AppPreferences::setLastAutomaticCleanup(std::optional<Instant> value) {
    m_store->setObject(value ? preference::date(*value) : QVariant(), lastCleanupKey);
    assignIfChanged(this, m_lastAutomaticCleanup, value,
                    &AppPreferences::lastAutomaticCleanupChanged);
}

void AppPreferences::setDefaultExportMode(ExportMode value) {
    m_store->setObject(rawValue(value), defaultExportModeKey);
    assignIfChanged(this, m_defaultExportMode, value, &AppPreferences::defaultExportModeChanged);
}

} // namespace marrowby
