#pragma once

#include "billing/ExportFieldSet.h"
#include "domain/RawEnum.h"

#include <QString>
#include <optional>

namespace marrowby {

// The toggles of the export sheet's Fields section, in their order. Rate and amount show and set
// the one rate-and-amount flag; time of day and billable state have no toggle.
enum class ExportFieldToggle { date, client, project, description, duration, rate, amount };
MARROWBY_RAW_TEXTS(ExportFieldToggle, "date", "client", "project", "description", "duration",
                   "rate", "amount")

// "Date", "Client", "Project", "Description", "Duration", "Rate", "Amount".
QString exportFieldToggleLabel(ExportFieldToggle toggle);

// The flag the toggle shows.
bool exportFieldToggleValue(ExportFieldToggle toggle, const ExportFieldSet& fields);
// The field set with the toggle's flag replaced.
ExportFieldSet exportFieldsWithToggle(ExportFieldSet fields, ExportFieldToggle toggle, bool on);

// Why the format, not the user, sets the toggle; none for the toggles the user may turn.
std::optional<QString> exportFieldToggleReason(ExportFieldToggle toggle);

// Whether the user may turn the toggle: never when the format sets it; rate and amount only
// while the period has priced billable work.
bool exportFieldToggleEnabled(ExportFieldToggle toggle, bool hasRates);

// "Set by the format: " and the reason, or the empty text for a free toggle.
QString exportFieldToggleHelp(ExportFieldToggle toggle);

} // namespace marrowby
