/*
 * Formats amounts and names currencies through ICU, passing QString's UTF-16 data straight to ICU
 * strings and back. Both functions fall back when ICU fails or the code is not three characters
 * long. Formatting then gives plain decimal text plus the code, and naming gives nothing.
 */
#include "export/document/CurrencyText.h"
#include "export/document/IcuLocale.h"

#include <unicode/currunit.h>
#include <unicode/numberformatter.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

namespace marrowby {

QString currencyText(const Decimal& amount, const QString& currencyCode, const QLocale& locale) {
    const QString plain = amount.plainText();
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString code(reinterpret_cast<const char16_t*>(currencyCode.utf16()),
                            int32_t(currencyCode.size()));
    // CurrencyUnit takes a NUL-terminated code, which getTerminatedBuffer provides.
    const icu::CurrencyUnit unit(code.getTerminatedBuffer(), status);
    // The length check also sends codes ICU accepted to the fallback. Example: code "EU" yields
    // the plain digits, a space and "EU".
    if (U_FAILURE(status) || currencyCode.size() != 3)
        return plain + u' ' + currencyCode;
    // The digits go to ICU as a decimal string, so no binary floating-point rounding enters the
    // formatted amount.
    const std::string digits = plain.toStdString();
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                                        .unit(unit)
                                        .formatDecimal(icu::StringPiece(digits), status)
                                        .toString(status);
    if (U_FAILURE(status))
        return plain + u' ' + currencyCode;
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

std::optional<QString> currencyName(const QString& currencyCode, const QLocale& locale) {
    if (currencyCode.size() != 3)
        return std::nullopt;
    const std::string localeName = icuLocale(locale).getName();
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    const UChar* name =
        ucurr_getName(reinterpret_cast<const UChar*>(currencyCode.utf16()), localeName.c_str(),
                      UCURR_LONG_NAME, &isChoiceFormat, &length, &status);
    // Without a name ICU answers the code itself.
    if (U_FAILURE(status) || !name)
        return std::nullopt;
    const QString text(reinterpret_cast<const QChar*>(name), length);
    // An empty name counts as missing too.
    if (text.isEmpty() || text == currencyCode)
        return std::nullopt;
    return text;
}

} // namespace marrowby
