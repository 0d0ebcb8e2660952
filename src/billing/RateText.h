#pragma once

#include "domain/Decimal.h"

#include <QString>
#include <optional>

namespace marrowby {

// The rules for rate text that every form, the first-run setup and the store share, so a rate
// is judged and read the same way everywhere. None of them fails: each answers with a value or
// with no value. Trimming removes leading and trailing white space and line breaks.

// Why the text is not an acceptable hourly rate, as the sentence to show; none when it is
// acceptable. Empty text (after trimming) is acceptable: it means that no rate is set.
std::optional<QString> hourlyRateProblem(QStringView text);

// The rate of a non-empty acceptable text; none for empty or unacceptable text.
std::optional<Decimal> parsedHourlyRate(QStringView text);

// The value a form saves: none for empty text, otherwise `parsedHourlyRate`.
std::optional<Decimal> optionalHourlyRate(QStringView text);

// The decimal written in the text with "." before fractional digits, whatever the user's
// locale: an optional sign, ASCII digits and at most one "." ("+5", ".5" and "5." read as 5,
// 0.5 and 5); no grouping, exponent or other character. Reads every decimal the store keeps.
std::optional<Decimal> decimalFromPlainText(QStringView text);

// ASCII digits with at most one "." anywhere and an optional sign at the very start, holding at
// least one digit. The text is expected to be trimmed already.
bool isPlainDecimalText(QStringView text);

// The number of ASCII digits between the first and the last non-zero digit, ignoring sign and
// "." ("150" counts 2, "0.001" counts 1, "0.000" counts 0).
qsizetype significantDigitCount(QStringView text);

} // namespace marrowby
