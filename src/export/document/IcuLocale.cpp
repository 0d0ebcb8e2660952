/*
 * Builds an ICU locale name from a Qt locale's language, script and territory codes, joined by
 * underscores.
 */
#include "export/document/IcuLocale.h"

namespace marrowby {

icu::Locale icuLocale(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    QString name = QLocale::languageToCode(locale.language());
    if (locale.script() != QLocale::AnyScript)
        name += u'_' + QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        name += u'_' + QLocale::territoryToCode(locale.territory());
    // The Qt codes are ASCII letters, so Latin-1 keeps them intact.
    return icu::Locale(name.toLatin1().constData());
}

} // namespace marrowby
