#include "domain/LocalizedStandardOrder.h"

#include "domain/TextFormats.h"

#include <QCollator>
#include <QLocale>

namespace marrowby {

int localizedStandardCompare(const QString& a, const QString& b) {
    // Built per call: the default locale may change while the application runs.
    QCollator collator{QLocale()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(a, b);
}

bool localizedStandardLess(const QString& nameA, const QUuid& idA, const QString& nameB,
                           const QUuid& idB) {
    const int order = localizedStandardCompare(nameA, nameB);
    if (order != 0)
        return order < 0;
    return uuidTextLess(idA, idB);
}

} // namespace marrowby
