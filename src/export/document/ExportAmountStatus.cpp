#include "export/document/ExportAmountStatus.h"

namespace marrowby {

ExportAmountStatus amountStatusText(const ExportTotals& totals,
                                    const MoneyTextFunction& moneyText) {
    const qint64 unpriced = totals.unpricedLineCount;
    if (!totals.currencyCode) {
        ExportAmountStatus status{QStringLiteral("\u2014 (currency not set)"), std::nullopt};
        if (unpriced >= 1)
            status.reason = QStringLiteral("No billing currency is set, so the amount is "
                                           "unavailable.");
        return status;
    }
    const QString& code = *totals.currencyCode;
    if (unpriced == 0) {
        // With a currency and every billable line priced the totals carry an amount. Only
        // lines priced in several currencies could leave it out; a dash never shows a wrong sum.
        if (!totals.amount)
            return {QStringLiteral("\u2014"), std::nullopt};
        return {moneyText(*totals.amount, code), std::nullopt};
    }
    const QString count = unpriced == 1 ? QStringLiteral("1 billable entry has no rate")
                                        : QString::number(unpriced) +
                                              QStringLiteral(" billable entries have no rate");
    if (totals.knownAmount) {
        return {QStringLiteral("\u2014"),
                count + QStringLiteral(", so the amount is unavailable. Known subtotal: ") +
                    moneyText(*totals.knownAmount, code) + u'.'};
    }
    return {QStringLiteral("\u2014 (rate not set)"),
            count + QStringLiteral(", so the amount is unavailable.")};
}

} // namespace marrowby
