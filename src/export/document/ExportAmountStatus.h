#pragma once

#include "billing/ExportTotals.h"

#include <QString>
#include <functional>
#include <optional>

namespace marrowby {

// How a document's total amount reads: the text after "Amount: " (or in the timesheet's amount
// place) and, when no total can be given, the sentence that says why.
struct ExportAmountStatus {
    QString text;
    std::optional<QString> reason;

    bool operator==(const ExportAmountStatus&) const = default;
};

// Turns an amount and its currency code into display text.
using MoneyTextFunction = std::function<QString(const Decimal& amount, const QString& code)>;

// The amount status of `totals`: the money text of the total amount, or an em dash with the
// reason it is unavailable (no currency, or billable entries without a rate) and, when some
// entries are priced, their known subtotal.
ExportAmountStatus amountStatusText(const ExportTotals& totals, const MoneyTextFunction& moneyText);

} // namespace marrowby
