/*
 * Builds currency values from text and answers which codes this build knows, using a set built
 * lazily from the compiled code list. fromText only checks the shape of the text. knownCurrency,
 * and localeDefault through it, also require the code to be in the set. selectableCodes is built
 * once from that set, in sorted order.
 */
#include "billing/BillingCurrency.h"

#include "billing/Iso4217Codes.h"

#include <algorithm>

namespace marrowby {

namespace {

// Each QChar is one UTF-16 unit, so an accented or non-Latin letter fails, and so does any text
// that is not exactly three units long.
bool isThreeASCIILetters(QStringView text) {
    return text.size() == 3 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
           });
}

QString trimmedUpperCase(QStringView text) {
    return text.trimmed().toString().toUpper();
}

} // namespace

std::optional<BillingCurrency> BillingCurrency::fromText(QStringView text) {
    QString code = trimmedUpperCase(text);
    if (!isThreeASCIILetters(code))
        return std::nullopt;
    return BillingCurrency(std::move(code));
}

std::optional<BillingCurrency> BillingCurrency::localeDefault(const QLocale& locale) {
    return knownCurrency(locale.currencySymbol(QLocale::CurrencyIsoCode));
}

std::optional<BillingCurrency> BillingCurrency::knownCurrency(QStringView code) {
    QString normalized = trimmedUpperCase(code);
    if (!isKnownCode(normalized))
        return std::nullopt;
    return BillingCurrency(std::move(normalized));
}

const QSet<QString>& BillingCurrency::isoCodes() {
    // Function-local statics are initialised once, and concurrent first callers wait for it.
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        for (std::string_view code : iso4217Codes())
            set.insert(QString::fromLatin1(code.data(), qsizetype(code.size())));
        return set;
    }();
    return codes;
}

const QStringList& BillingCurrency::selectableCodes() {
    static const QStringList codes = [] {
        // A QSet has no order, so the codes are sorted here to give a stable ascending picker
        // list.
        QStringList sorted(isoCodes().cbegin(), isoCodes().cend());
        std::sort(sorted.begin(), sorted.end());
        QStringList kept;
        for (const QString& code : sorted) {
            // Every entry is normalized again and checked with isKnownCode. An entry that is not
            // three ASCII letters would be dropped.
            QString normalized = trimmedUpperCase(code);
            if (isKnownCode(normalized))
                kept.append(std::move(normalized));
        }
        return kept;
    }();
    return codes;
}

bool BillingCurrency::isKnownCode(QStringView text) {
    // The shape test runs first, so text of the wrong form is rejected before it is converted for
    // the set lookup.
    return isThreeASCIILetters(text) && isoCodes().contains(text.toString());
}

} // namespace marrowby
