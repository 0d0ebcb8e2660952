#pragma once

#include "domain/Decimal.h"
#include "domain/Instant.h"
#include "domain/LocalDay.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace marrowby {

// The locale-bound texts of the human-readable exports (copied summary, timesheet, preview):
// day labels, dates and money. Dates use the Gregorian calendar in the zone a row was lived in;
// a zone identifier this system does not know falls back to the system's current zone. CSV
// files do not use it: their forms are fixed and locale-independent.
struct ExportDocumentFormatter {
    QLocale locale;

    // The short weekday, the day number and the short month: "Mon 2 Mar".
    QString exportDayLabel(Instant instant, const QString& timeZoneIdentifier) const;
    // The day number, the first three characters of the full month name (not the locale's
    // abbreviation) and the year: "2 Mar 2026".
    QString compactDateText(Instant instant, const QString& timeZoneIdentifier) const;
    // The day number, the full month name and the year: "2 March 2026".
    QString longDateText(Instant instant, const QString& timeZoneIdentifier) const;
    // With a code, the locale's currency format for it ("$1,234.50"); without, the plain
    // decimal text ("150").
    QString moneyText(const Decimal& value, const std::optional<QString>& currencyCode) const;

    bool operator==(const ExportDocumentFormatter&) const = default;
};

// The period from day `first` to day `last` in the current locale: "2 March 2026",
// "2–6 March 2026" or "28 February 2026 – 6 March 2026". Both day numbers and month names are
// taken in `first`'s zone. The days are not reordered: callers pass the earlier one first.
QString exportPeriodText(const LocalDay& first, const LocalDay& last);

} // namespace marrowby
