#include "billing/RateText.h"

namespace marrowby {

namespace {

// Rates are stored and billed with this many significant digits; more could not be kept exactly.
constexpr qsizetype kMaximumRateDigits = Decimal::kSignificantDigits;
// Room for that many digits with a sign, a point and some zeros around them. Decimal text is
// read in time that grows with the square of its length, so longer texts are refused unread.
constexpr qsizetype kMaximumRateTextLength = 64;

bool isASCIIDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

QString notANumberSentence() {
    return QStringLiteral("Enter a number, for example 150 or 87.50.");
}

} // namespace

bool isPlainDecimalText(QStringView text) {
    qsizetype digits = 0;
    bool seenPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isASCIIDigit(c)) {
            ++digits;
        } else if (c == u'.') {
            if (seenPoint)
                return false;
            seenPoint = true;
        } else if (c == u'-' || c == u'+') {
            if (i != 0)
                return false;
        } else {
            return false;
        }
    }
    return digits > 0;
}

qsizetype significantDigitCount(QStringView text) {
    qsizetype first = -1;
    qsizetype last = -1;
    qsizetype position = 0;
    for (QChar c : text) {
        if (!isASCIIDigit(c))
            continue;
        if (c != u'0') {
            if (first < 0)
                first = position;
            last = position;
        }
        ++position;
    }
    return first < 0 ? 0 : last - first + 1;
}

std::optional<Decimal> decimalFromPlainText(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || !isPlainDecimalText(trimmed))
        return std::nullopt;
    // Bring the accepted forms ("+5", ".5", "5.", "-.5") to the decimal's own strict text.
    QString strict;
    QStringView rest = trimmed;
    if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
        if (rest.front() == u'-')
            strict.append(u'-');
        rest = rest.sliced(1);
    }
    if (rest.startsWith(u'.'))
        strict.append(u'0');
    strict.append(rest);
    if (strict.endsWith(u'.'))
        strict.chop(1);
    return Decimal::fromPlainText(strict);
}

std::optional<QString> hourlyRateProblem(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!isPlainDecimalText(trimmed))
        return notANumberSentence();
    if (trimmed.size() > kMaximumRateTextLength ||
        significantDigitCount(trimmed) > kMaximumRateDigits) {
        return QStringLiteral("That rate has more digits than can be stored exactly. ") +
               QStringLiteral("Use at most ") + QString::number(kMaximumRateDigits) +
               QStringLiteral(" significant digits.");
    }
    const std::optional<Decimal> rate = decimalFromPlainText(trimmed);
    if (!rate)
        return notANumberSentence();
    if (rate->isNegative())
        return QStringLiteral("An hourly rate cannot be negative.");
    return std::nullopt;
}

std::optional<Decimal> parsedHourlyRate(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || hourlyRateProblem(trimmed))
        return std::nullopt;
    return decimalFromPlainText(trimmed);
}

std::optional<Decimal> optionalHourlyRate(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return parsedHourlyRate(trimmed);
}

} // namespace marrowby
