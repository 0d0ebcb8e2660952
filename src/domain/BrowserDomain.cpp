/*
 * Normalizes host text into a BrowserDomain. fromURLText parses a strict URL, accepts only http
 * and https, and passes the decoded host to fromHost. fromHost trims, lower-cases, strips edge
 * dots and refuses anything not shaped like a host.
 */
#include "domain/BrowserDomain.h"

#include "domain/Graphemes.h"

#include <QUrl>

namespace marrowby {

static bool isWhiteSpaceOrNewline(QChar c) {
    return c.isSpace();
}

static QString trimmedWhiteSpaceAndNewlines(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpaceOrNewline(text.at(begin)))
        ++begin;
    while (end > begin && isWhiteSpaceOrNewline(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<BrowserDomain> BrowserDomain::fromHost(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    QString host = trimmedWhiteSpaceAndNewlines(*text).toLower();
    // For example, "  ..Example.COM.\n" is trimmed and lower-cased, then stripped of its edge dots
    // to become "example.com".
    while (host.startsWith(QLatin1Char('.')))
        host.remove(0, 1);
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    // The length limit uses graphemeCount rather than the UTF-16 size.
    if (host.isEmpty() || graphemeCount(host) > 255)
        return std::nullopt;
    for (const QChar c : std::as_const(host)) {
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char(':'))
            return std::nullopt;
    }
    // KeepEmptyParts makes an inner double dot, as in "a..b", yield an empty label, which refuses
    // the text. Edge dots are already gone, so only inner ones reach this check.
    const auto labels = host.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    for (const auto& label : labels) {
        if (label.isEmpty())
            return std::nullopt;
    }
    return BrowserDomain(host);
}

std::optional<BrowserDomain> BrowserDomain::fromURLText(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    // StrictMode makes QUrl reject malformed input instead of correcting it.
    const QUrl url(trimmedWhiteSpaceAndNewlines(*text), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return std::nullopt;
    return fromHost(host);
}

} // namespace marrowby
