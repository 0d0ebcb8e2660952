/*
 * Turns measured durations into whole tracked seconds, rounds those to billing units, and prices
 * them at an hourly rate. The rate and rounding for an assignment come from its project, its
 * client and the settings. trackedSecondsOf feeds billedSecondsOf, and billedAmount multiplies
 * that result by the rate from resolvedBilling. Rounding uses 64-bit integers when the value is a
 * small whole number and decimal division otherwise.
 */
#include "billing/BilledTime.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace marrowby {

namespace {

const Decimal kSecondsPerHour(3600);

// Whole seconds of a sane length (under ~31,000 years) as a machine integer; nothing for any
// other value.
std::optional<std::int64_t> wholeSeconds(const Decimal& seconds) {
    // The mantissa is limited to 10^12 and the exponent to 6, so the largest result is 10^18. That
    // is below the int64 limit of about 9.2×10^18, so the loop cannot overflow.
    constexpr std::int64_t kMost = 1'000'000'000'000;
    // A negative exponent is refused even when the value is whole, for example mantissa 50 with
    // exponent -1. Such values take the decimal fallback.
    if (seconds.exponent() < 0 || seconds.exponent() > 6 || seconds.mantissa() > kMost ||
        seconds.mantissa() < -kMost)
        return std::nullopt;
    std::int64_t whole = seconds.mantissa().convert_to<std::int64_t>();
    for (std::int64_t i = 0; i < seconds.exponent(); ++i)
        whole *= 10;
    return whole;
}

} // namespace

Decimal trackedSecondsOf(double seconds) {
    // The negated comparison also catches NaN, which gives 0.
    if (!(seconds > 0))
        return Decimal();
    // llround rounds halves away from zero: 2.5 becomes 3.
    return Decimal(static_cast<long long>(std::llround(seconds)));
}

Decimal billedSecondsOf(const Decimal& trackedSeconds, RoundingPolicy policy) {
    // Zero and negative values return here, so the integer arithmetic below only ever sees
    // positive whole seconds.
    if (trackedSeconds <= Decimal())
        return Decimal();
    int unit = 0;
    Decimal::Rounding mode = Decimal::Rounding::plain;
    switch (policy) {
    case RoundingPolicy::exact:
        return trackedSeconds;
    case RoundingPolicy::nearestSixMinutes:
        unit = 360;
        break;
    case RoundingPolicy::upToNextSixMinutes:
        unit = 360;
        mode = Decimal::Rounding::up;
        break;
    case RoundingPolicy::nearestFifteenMinutes:
        unit = 900;
        break;
    case RoundingPolicy::upToNextFifteenMinutes:
        unit = 900;
        mode = Decimal::Rounding::up;
        break;
    }
    // Tracked seconds are whole: a day's thousands of lines round in machine integers. The
    // result is the decimal quotient's: a multiple of 1/unit is never within the quotient's
    // 38-digit rounding of a half (nor of a whole number unless it is one).
    if (const std::optional<std::int64_t> whole = wholeSeconds(trackedSeconds)) {
        const std::int64_t rest = *whole % unit;
        // Example with unit 360: 1000 seconds leaves a rest of 280, and 560 >= 360, so plain
        // rounding gives (2+1)*360 = 1080. 900 seconds leaves 180, and 360 >= 360 rounds the half
        // up to 1080. In up mode any rest above 0 rounds up.
        const bool awayFromZero = mode == Decimal::Rounding::plain ? 2 * rest >= unit : rest > 0;
        return Decimal((*whole / unit + (awayFromZero ? 1 : 0)) * unit);
    }
    // This path handles fractional and very large values.
    return (trackedSeconds / Decimal(unit)).rounded(0, mode) * Decimal(unit);
}

ResolvedBilling resolvedBilling(const AttributionAssignment& assignment,
                                const QHash<QUuid, ClientBillingDefaults>& clientBilling,
                                const QHash<QUuid, ProjectBillingOverrides>& projectBilling,
                                const BillingSettings& settings) {
    const auto project = projectBilling.constFind(assignment.projectID);
    const auto client = clientBilling.constFind(assignment.clientID);
    const bool hasProject = project != projectBilling.constEnd();
    const bool hasClient = client != clientBilling.constEnd();

    ResolvedBilling resolved;
    // The project's rate is used only when it is set. Otherwise the client's rate is copied, and
    // that may itself be empty.
    if (hasProject && project->hourlyRate)
        resolved.hourlyRate = project->hourlyRate;
    else if (hasClient)
        resolved.hourlyRate = client->hourlyRate;

    if (hasProject && project->rounding)
        resolved.rounding = *project->rounding;
    else if (hasClient && client->rounding)
        resolved.rounding = *client->rounding;
    else if (settings.defaultRounding)
        resolved.rounding = *settings.defaultRounding;
    return resolved;
}

Decimal billedAmount(const Decimal& hourlyRate, const Decimal& billedSeconds) {
    // For example, rate 90 and 1080 billed seconds give 90 × 0.3 = 27.
    if (!(billedSeconds > Decimal()))
        return Decimal();
    return hourlyRate * (billedSeconds / kSecondsPerHour);
}

} // namespace marrowby
