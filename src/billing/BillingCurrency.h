#pragma once

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace marrowby {

// The currency of every amount: an ISO 4217 code, three upper-case ASCII letters.
class BillingCurrency {
public:
    // Trims white space and line breaks and upper-cases; a currency when three ASCII letters
    // remain ("xyz" gives "XYZ"). It deliberately does not consult the ISO list, so a stored
    // code stays readable whatever list this build carries.
    static std::optional<BillingCurrency> fromText(QStringView text);

    // The locale's currency when its code is one this build knows; none for a locale without
    // a currency (such as the C locale).
    static std::optional<BillingCurrency> localeDefault(const QLocale& locale);
    // The second half of `localeDefault`: the trimmed, upper-cased `code` as a currency when
    // `isKnownCode` accepts it.
    static std::optional<BillingCurrency> knownCurrency(QStringView code);

    // The ISO 4217 codes this build knows. Built once, on first use, from any thread.
    static const QSet<QString>& isoCodes();
    // The codes the currency picker offers: the known codes in ascending order.
    static const QStringList& selectableCodes();
    // Exactly three ASCII letters and one of `isoCodes`. Callers pass text already trimmed and
    // upper-cased: "eur" is not known.
    static bool isKnownCode(QStringView text);

    const QString& code() const { return m_code; }
    bool operator==(const BillingCurrency&) const = default;

private:
    explicit BillingCurrency(QString code) : m_code(std::move(code)) {}
    QString m_code;
};

inline size_t qHash(const BillingCurrency& currency, size_t seed = 0) {
    return qHash(currency.code(), seed);
}

} // namespace marrowby
