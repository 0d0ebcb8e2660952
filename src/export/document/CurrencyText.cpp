#include "export/document/CurrencyText.h"
#include "export/document/IcuLocale.h"

#include <unicode/currunit.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

namespace marrowby {

QString currencyText(const Decimal& amount, const QString& currencyCode, const QLocale& locale) {
    const QString plain = amount.plainText();
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString code(reinterpret_cast<const char16_t*>(currencyCode.utf16()),
                            int32_t(currencyCode.size()));
    const icu::CurrencyUnit unit(code.getTerminatedBuffer(), status);
    if (U_FAILURE(status) || currencyCode.size() != 3)
        return plain + u' ' + currencyCode;
    const std::string digits = plain.toStdString();
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                                        .unit(unit)
                                        .formatDecimal(icu::StringPiece(digits), status)
                                        .toString(status);
    if (U_FAILURE(status))
        return plain + u' ' + currencyCode;
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace marrowby
