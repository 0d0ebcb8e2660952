/*
 * Maps a paper to its page size in points, and a locale to its paper. The locale's territory code
 * is upper-cased and looked up in a fixed set of letter-paper regions. The default paper is the
 * one of the current locale.
 */
#include "export/document/TimesheetPaper.h"

#include <QSet>
#include <QString>

namespace marrowby {

namespace {

const QSet<QString>& letterPaperRegions() {
    // Built once per process; a function-local static is initialised thread-safely.
    static const QSet<QString> regions{QStringLiteral("US"), QStringLiteral("CA"),
                                       QStringLiteral("MX"), QStringLiteral("PH"),
                                       QStringLiteral("CL")};
    return regions;
}

} // namespace

QSizeF timesheetPageSize(TimesheetPaper paper) {
    switch (paper) {
    case TimesheetPaper::a4:
        return {595.28, 841.89};
    case TimesheetPaper::usLetter:
        return {612.0, 792.0};
    }
    // Reached only for a value outside the enum; it falls back to the A4 size.
    return {595.28, 841.89};
}

TimesheetPaper timesheetPaperForLocale(const QLocale& locale) {
    // A locale with no territory gets A4 without a lookup.
    if (locale.territory() == QLocale::AnyTerritory)
        return TimesheetPaper::a4;
    const QString region = QLocale::territoryToCode(locale.territory()).toUpper();
    return letterPaperRegions().contains(region) ? TimesheetPaper::usLetter : TimesheetPaper::a4;
}

TimesheetPaper timesheetPaperLocaleDefault() {
    return timesheetPaperForLocale(QLocale());
}

} // namespace marrowby
