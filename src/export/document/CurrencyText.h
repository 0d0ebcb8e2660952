#pragma once

#include "domain/Decimal.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace marrowby {

// `amount` in the locale's currency format for the ISO 4217 `currencyCode`: its symbol,
// grouping, decimal separator and the currency's fraction digits ("€87.50" for 87.5 EUR in
// en_US). Formatted from the exact decimal digits, never through a double. A code the number
// formatter refuses gives the plain decimal text followed by a space and the code.
QString currencyText(const Decimal& amount, const QString& currencyCode, const QLocale& locale);

// The locale's name for the currency with the ISO 4217 `currencyCode` ("Euro" for EUR in
// en_US); nothing when the locale has no name for it.
std::optional<QString> currencyName(const QString& currencyCode, const QLocale& locale);

} // namespace marrowby
