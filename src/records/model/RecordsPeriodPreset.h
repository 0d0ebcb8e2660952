#pragma once

#include "domain/RawEnum.h"

#include <QString>

namespace marrowby {

// The periods the Period menu offers; `custom` is any other range.
enum class RecordsPeriodPreset { thisMonth, lastMonth, thisYear, custom };
MARROWBY_RAW_TEXTS(RecordsPeriodPreset, "thisMonth", "lastMonth", "thisYear", "custom")

// The menu title: "This Month", "Last Month", "This Year", "Custom…".
QString recordsPeriodPresetTitle(RecordsPeriodPreset preset);

} // namespace marrowby
