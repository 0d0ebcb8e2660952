#pragma once

#include <QString>
#include <QUuid>

namespace marrowby {

// Compares two names the way a file browser orders them in the user's current locale:
// case-insensitive, digit runs compared by value ("Client 9" before "Client 10").
// Negative, zero or positive like QString::compare.
int localizedStandardCompare(const QString& a, const QString& b);

// The picker order of named values: by name as above, ties by the identifier's text.
bool localizedStandardLess(const QString& nameA, const QUuid& idA, const QString& nameB,
                           const QUuid& idB);

} // namespace marrowby
