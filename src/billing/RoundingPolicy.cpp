#include "billing/RoundingPolicy.h"

namespace marrowby {

QString displayName(RoundingPolicy policy) {
    switch (policy) {
    case RoundingPolicy::exact:
        return QStringLiteral("Exact");
    case RoundingPolicy::nearestSixMinutes:
        return QStringLiteral("Nearest 6 minutes");
    case RoundingPolicy::upToNextSixMinutes:
        return QStringLiteral("Up to next 6 minutes");
    case RoundingPolicy::nearestFifteenMinutes:
        return QStringLiteral("Nearest 15 minutes");
    case RoundingPolicy::upToNextFifteenMinutes:
        return QStringLiteral("Up to next 15 minutes");
    }
    return {};
}

} // namespace marrowby
