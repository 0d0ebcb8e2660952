/*
 * Formats instants with ICU using the best pattern a locale has for a date skeleton. openFormat
 * builds a formatter from a pattern generator. cachedFormat keeps up to eight formatters per
 * thread, keyed by skeleton, locale name and zone. skeletonDateText falls back to Qt's short date
 * whenever ICU fails at any step.
 */
#include "domain/SkeletonDateText.h"

#include <QDateTime>
#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <memory>
#include <vector>

namespace marrowby {

namespace {

// Lets unique_ptr release ICU formatters with udat_close when a cache entry is erased.
struct DateFormatCloser {
    void operator()(UDateFormat* format) const { udat_close(format); }
};

struct CachedFormat {
    QString key;
    std::unique_ptr<UDateFormat, DateFormatCloser> format;
};

std::unique_ptr<UDateFormat, DateFormatCloser>
openFormat(QStringView skeleton, const QByteArray& locale, const QString& zone) {
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(locale.constData(), &status);
    if (U_FAILURE(status))
        return nullptr;
    // A best pattern longer than 128 units sets a failure status, so openFormat gives nothing and
    // the caller uses the fallback.
    UChar pattern[128];
    const int32_t patternLength =
        udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.utf16()),
                              int32_t(skeleton.size()), pattern, 128, &status);
    udatpg_close(generator);
    if (U_FAILURE(status))
        return nullptr;
    UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(),
                                    reinterpret_cast<const UChar*>(zone.utf16()),
                                    int32_t(zone.size()), pattern, patternLength, &status);
    if (U_FAILURE(status)) {
        // ICU may hand back a formatter even with a failure status; it is closed here so the
        // failure path leaks nothing.
        if (format)
            udat_close(format);
        return nullptr;
    }
    return std::unique_ptr<UDateFormat, DateFormatCloser>(format);
}

// Thread-local, so no locking is needed. The returned pointer stays valid only until this thread
// evicts its entry, so callers use it at once. A hit does not move an entry, so eviction follows
// insertion order, not use.
UDateFormat* cachedFormat(QStringView skeleton, const QLocale& locale, const QTimeZone& zone) {
    constexpr size_t kKept = 8;
    thread_local std::vector<CachedFormat> cache;
    const QByteArray localeName = locale.name().toUtf8();
    const QString zoneID = QString::fromUtf8(zone.id());
    const QString key = skeleton.toString() + QLatin1Char('|') + QString::fromUtf8(localeName) +
                        QLatin1Char('|') + zoneID;
    for (const CachedFormat& entry : cache) {
        if (entry.key == key)
            return entry.format.get();
    }
    auto format = openFormat(skeleton, localeName, zoneID);
    if (!format)
        return nullptr;
    // At eight entries the oldest inserted is dropped before adding the new one.
    if (cache.size() >= kKept)
        cache.erase(cache.begin());
    cache.push_back(CachedFormat{key, std::move(format)});
    return cache.back().format.get();
}

} // namespace

QString skeletonDateText(Instant instant, QStringView skeleton, const QLocale& locale,
                         const QTimeZone& zone) {
    if (UDateFormat* format = cachedFormat(skeleton, locale, zone)) {
        UErrorCode status = U_ZERO_ERROR;
        UChar text[256];
        // ICU takes milliseconds since the epoch as a double.
        const int32_t length =
            udat_format(format, instant.unixSeconds() * 1000.0, text, 256, nullptr, &status);
        // Any failure, such as text longer than 256 units, falls through to the short-format
        // fallback.
        if (U_SUCCESS(status))
            return QString(reinterpret_cast<const QChar*>(text), length);
    }
    return locale.toString(instant.toDateTime().toTimeZone(zone).date(), QLocale::ShortFormat);
}

} // namespace marrowby
