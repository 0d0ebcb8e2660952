#pragma once

#include "domain/Instant.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace marrowby {

// `instant` written with the locale's own pattern for a set of date fields (a skeleton such as
// "EEEdMMM" for "Wed, Jan 15"), in `zone`. The pattern generator and formatter are expensive to
// open, so the last few are kept per thread. When the locale or zone cannot be used, the date
// in the locale's short format.
QString skeletonDateText(Instant instant, QStringView skeleton, const QLocale& locale,
                         const QTimeZone& zone);

} // namespace marrowby
