#include "billing/BilledTime.h"

#include <cmath>

namespace marrowby {

namespace {

const Decimal kSecondsPerHour(3600);

} // namespace

Decimal trackedSecondsOf(double seconds) {
    if (!(seconds > 0))
        return Decimal();
    return Decimal(static_cast<long long>(std::llround(seconds)));
}

Decimal billedSecondsOf(const Decimal& trackedSeconds, RoundingPolicy policy) {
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
    if (!(billedSeconds > Decimal()))
        return Decimal();
    return hourlyRate * (billedSeconds / kSecondsPerHour);
}

} // namespace marrowby
