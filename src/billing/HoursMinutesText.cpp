#include "billing/HoursMinutesText.h"

namespace marrowby {

QString hoursMinutesText(const Decimal& seconds) {
    using Mantissa = Decimal::Mantissa;
    // Whole seconds, kept as an integer of any size so huge totals still read correctly.
    const Decimal whole =
        seconds.isNegative() ? Decimal() : seconds.rounded(0, Decimal::Rounding::down);
    const Mantissa total =
        whole.mantissa() * boost::multiprecision::pow(Mantissa(10), unsigned(whole.exponent()));
    const Mantissa remainder = total % 3600;
    const int minutes = (remainder / 60).convert_to<int>();
    if (total < 3600)
        return QString::number(minutes) + u'm';
    const Mantissa hours = total / 3600;
    return QString::fromStdString(hours.str()) + QStringLiteral("h ") +
           (remainder < 600 ? QStringLiteral("0") : QString()) + QString::number(minutes) + u'm';
}

} // namespace marrowby
