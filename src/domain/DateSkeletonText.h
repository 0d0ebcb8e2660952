#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace marrowby {

// A calendar date written with the locale's best pattern for an ICU skeleton ("EEEEdMMMM" gives
// "Tuesday, March 10" in en_US and "Dienstag, 10. März" in de_DE): the fields are fixed, the
// locale decides their order and punctuation. Qt has no skeletons. Falls back to the locale's
// long date format when ICU cannot build the pattern.
QString formattedDateBySkeleton(const QDate& date, const QString& skeleton, const QLocale& locale);

} // namespace marrowby
