/*
 * Turns billing totals, day states, export formats and times into the texts and symbols the
 * records screen and inspector show. recordsAmountSummary decides what can honestly be said about
 * money. recordsAmountText and recordsFooterText put that decision into words, and
 * recordsDayAmountText applies matching rules to a single day. Money is always formatted through
 * currencyText in the default locale.
 */
#include "records/model/RecordsTexts.h"

#include "billing/HoursMinutesText.h"
#include "domain/SkeletonDateText.h"
#include "export/document/CurrencyText.h"

namespace marrowby {

namespace {

// The bare dash a day shows when it has a currency, nothing unpriced and no amount.
const QString kDash = QStringLiteral("—");

QString money(const Decimal& amount, const QString& code) {
    return currencyText(amount, code, QLocale());
}

} // namespace

RecordsAmountSummary recordsAmountSummary(bool hasCurrency, const std::optional<Decimal>& total,
                                          const std::optional<Decimal>& knownTotal,
                                          int unpricedBillableCount) {
    using Kind = RecordsAmountSummary::Kind;
    if (!hasCurrency)
        return {Kind::currencyNotSet, std::nullopt};
    // A missing currency outranks everything, including unpriced entries. Any count below one
    // counts as fully priced. For example, total 120 with 0 unpriced gives exact 120, and 2
    // unpriced gives partial with knownTotal.
    if (unpricedBillableCount < 1) {
        if (total)
            return {Kind::exact, total};
        return {Kind::noAmount, std::nullopt};
    }
    // knownTotal may be empty; the summary is still partial, only without an amount.
    return {Kind::partial, knownTotal};
}

QString recordsAmountText(const RecordsAmountSummary& summary,
                          const std::optional<QString>& currencyCode, int unpricedBillableCount) {
    using Kind = RecordsAmountSummary::Kind;
    switch (summary.kind) {
    case Kind::exact:
        // An exact summary without a code or an amount falls back to the plain dash.
        if (!currencyCode || !summary.amount)
            return QStringLiteral("Amount: —");
        return QStringLiteral("Amount: ") + money(*summary.amount, *currencyCode);
    case Kind::partial: {
        if (!summary.amount || !currencyCode)
            return QStringLiteral("Amount: — (rate not set)");
        // For 1 this reads "1 entry has", for 3 "3 entries have", giving "Amount: — · Known
        // subtotal: … (3 entries have no rate)".
        const QString count = unpricedBillableCount == 1 ? QStringLiteral("1 entry has")
                                                         : QString::number(unpricedBillableCount) +
                                                               QStringLiteral(" entries have");
        return QStringLiteral("Amount: — · Known subtotal: ") +
               money(*summary.amount, *currencyCode) + QStringLiteral(" (") + count +
               QStringLiteral(" no rate)");
    }
    case Kind::currencyNotSet:
        return QStringLiteral("Amount: — (currency not set)");
    case Kind::noAmount:
        return QStringLiteral("Amount: —");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString recordsFooterText(qsizetype dayCount, const Decimal& totalSeconds,
                          const RecordsAmountSummary& summary,
                          const std::optional<QString>& currencyCode, int unpricedBillableCount) {
    // 1 gives "1 day"; 0 and every other count take the plural.
    const QString count = QString::number(dayCount) +
                          (dayCount == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    QString amount;
    // Only an exact amount with both a code and an amount drops the "Amount: " wording. Every
    // other case keeps the full recordsAmountText sentence in the footer.
    if (summary.kind == RecordsAmountSummary::Kind::exact && currencyCode && summary.amount)
        amount = money(*summary.amount, *currencyCode);
    else
        amount = recordsAmountText(summary, currencyCode, unpricedBillableCount);
    const QString separator = QStringLiteral(" · ");
    return count + separator + hoursMinutesText(totalSeconds) + separator + amount;
}

QString recordsDayAmountText(const RecordsDay& day) {
    // The order matches the footer: the currency first, then whether anything is unpriced.
    if (!day.currencyCode)
        return QStringLiteral("— (currency not set)");
    if (day.totals.unpricedBillableCount == 0) {
        if (!day.totals.amount)
            return kDash;
        return money(*day.totals.amount, *day.currencyCode);
    }
    // Some entries are unpriced and nothing is known to add up.
    if (!day.totals.knownAmount)
        return QStringLiteral("— (rate not set)");
    return QStringLiteral("— · Known subtotal: ") +
           money(*day.totals.knownAmount, *day.currencyCode);
}

RecordsStatusPresentation recordsStatusPresentation(RecordsDayState state) {
    switch (state) {
    case RecordsDayState::needsReview:
        // Only needsReview is drawn in the warning tint; the other states use the secondary
        // colour.
        return {recordsDayStateLabel(state), QStringLiteral("exclamationmark.circle"), true};
    case RecordsDayState::readyToBill:
        return {recordsDayStateLabel(state), QStringLiteral("checkmark.circle"), false};
    case RecordsDayState::exported:
        return {recordsDayStateLabel(state), QStringLiteral("checkmark.circle.fill"), false};
    case RecordsDayState::changedSinceExport:
        return {recordsDayStateLabel(state), QStringLiteral("arrow.triangle.2.circlepath"), false};
    }
    return {};
}

QString recordsExportFormatLabel(ExportFormat format) {
    switch (format) {
    case ExportFormat::detailedCSV:
        return QStringLiteral("Detailed CSV");
    case ExportFormat::summarizedCSV:
        return QStringLiteral("Summarized CSV");
    case ExportFormat::timesheetPDF:
        return QStringLiteral("Timesheet PDF");
    case ExportFormat::copySummary:
        return QStringLiteral("Copy Summary");
    }
    return {};
}

QString recordsExportTimeText(Instant instant) {
    // The skeleton asks for year, abbreviated month, day, the locale's preferred hour cycle and
    // minutes. It uses the system's zone, not the records calendar's.
    return skeletonDateText(instant, u"yMMMdjmm", QLocale(), QTimeZone::systemTimeZone());
}

QString records_texts::noHistoryMessage(const QString& appName) {
    // The app's name is spliced in, so the sentence names whatever the caller passes.
    return QStringLiteral("Days appear here as ") + appName + QStringLiteral(" records your work.");
}

} // namespace marrowby
