#pragma once

#include <QLocale>
#include <unicode/locid.h>

namespace marrowby {

// The ICU locale of a Qt locale with its language, script and territory ("sr_Latn_RS"). Built
// from the parts because `QLocale::name()` drops the script and `bcp47Name()` may drop the
// territory. The C locale maps to "en_US_POSIX": English texts without grouping.
icu::Locale icuLocale(const QLocale& locale);

} // namespace marrowby
