/*
 * Maps each toggle of the export sheet's Fields section to its label, to the ExportFieldSet flag
 * it reads and writes, and to the reason, if any, that the format fixes it. Whether a toggle is
 * enabled and what its help text says both come from that reason, so a toggle with a reason is
 * always disabled and its help names the reason.
 */
#include "export/model/ExportFieldToggle.h"

namespace marrowby {

QString exportFieldToggleLabel(ExportFieldToggle toggle) {
    switch (toggle) {
    case ExportFieldToggle::date:
        return QStringLiteral("Date");
    case ExportFieldToggle::client:
        return QStringLiteral("Client");
    case ExportFieldToggle::project:
        return QStringLiteral("Project");
    case ExportFieldToggle::description:
        return QStringLiteral("Description");
    case ExportFieldToggle::duration:
        return QStringLiteral("Duration");
    case ExportFieldToggle::rate:
        return QStringLiteral("Rate");
    case ExportFieldToggle::amount:
        return QStringLiteral("Amount");
    }
    // Reached only for a value outside the enumerators, which gets the empty label.
    return {};
}

namespace {

// A pointer to the member flag, so reading and writing share one mapping. Rate and amount both
// land on includesRateAndAmount, so turning either one changes both.
bool ExportFieldSet::*flagOf(ExportFieldToggle toggle) {
    switch (toggle) {
    case ExportFieldToggle::date:
        return &ExportFieldSet::includesDate;
    case ExportFieldToggle::client:
        return &ExportFieldSet::includesClient;
    case ExportFieldToggle::project:
        return &ExportFieldSet::includesProject;
    case ExportFieldToggle::description:
        return &ExportFieldSet::includesDescription;
    case ExportFieldToggle::duration:
        return &ExportFieldSet::includesDuration;
    case ExportFieldToggle::rate:
    case ExportFieldToggle::amount:
        break;
    }
    return &ExportFieldSet::includesRateAndAmount;
}

} // namespace

bool exportFieldToggleValue(ExportFieldToggle toggle, const ExportFieldSet& fields) {
    return fields.*flagOf(toggle);
}

ExportFieldSet exportFieldsWithToggle(ExportFieldSet fields, ExportFieldToggle toggle, bool on) {
    // Writes into the by-value copy, so the caller's set is left untouched.
    fields.*flagOf(toggle) = on;
    return fields;
}

std::optional<QString> exportFieldToggleReason(ExportFieldToggle toggle) {
    switch (toggle) {
    case ExportFieldToggle::date:
        return QStringLiteral("a summary row has no date; a detailed row always has one");
    case ExportFieldToggle::client:
    case ExportFieldToggle::project:
        return QStringLiteral("shown only when the export covers more than one client");
    case ExportFieldToggle::duration:
        return QStringLiteral("every row carries its duration");
    case ExportFieldToggle::description:
    case ExportFieldToggle::rate:
    case ExportFieldToggle::amount:
        break;
    }
    return std::nullopt;
}

// Example: description with hasRates false is enabled, and rate with hasRates false is not. Date
// is disabled whatever hasRates is, because it has a reason.
bool exportFieldToggleEnabled(ExportFieldToggle toggle, bool hasRates) {
    if (exportFieldToggleReason(toggle))
        return false;
    if (toggle == ExportFieldToggle::rate || toggle == ExportFieldToggle::amount)
        return hasRates;
    return true;
}

QString exportFieldToggleHelp(ExportFieldToggle toggle) {
    const std::optional<QString> reason = exportFieldToggleReason(toggle);
    return reason ? QStringLiteral("Set by the format: ") + *reason : QString();
}

} // namespace marrowby
