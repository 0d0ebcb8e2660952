/*
 * Gives each period preset the title its menu shows. A value outside the four enumerators falls
 * through the switch and yields an empty string.
 */
#include "records/model/RecordsPeriodPreset.h"

namespace marrowby {

QString recordsPeriodPresetTitle(RecordsPeriodPreset preset) {
    switch (preset) {
    case RecordsPeriodPreset::thisMonth:
        return QStringLiteral("This Month");
    case RecordsPeriodPreset::lastMonth:
        return QStringLiteral("Last Month");
    case RecordsPeriodPreset::thisYear:
        return QStringLiteral("This Year");
    case RecordsPeriodPreset::custom:
        return QStringLiteral("Custom…");
    }
    return {};
}

} // namespace marrowby
