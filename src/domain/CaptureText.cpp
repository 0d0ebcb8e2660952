#include "domain/CaptureText.h"

#include "domain/Graphemes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace marrowby {

namespace {

const QString kProductName = QStringLiteral("Marrowby");

// Calls `visit(codePoint, begin, end)` for every code point of `text`, where [begin, end) are
// its UTF-16 positions; an unpaired surrogate is visited as itself.
template <typename Visit> void forEachCodePoint(const QString& text, Visit visit) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text.at(i + 1)), i, i + 2);
            i += 2;
        } else {
            visit(char32_t(c.unicode()), i, i + 1);
            i += 1;
        }
    }
}

bool isControlOrIllegal(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned: // undefined code points and the non-characters
    case QChar::Other_Surrogate:   // only an unpaired surrogate reaches here
        return true;
    default:
        return false;
    }
}

// The pieces of `text` between characters of the white-space-and-line-break set, joined by one
// space, empty pieces dropped.
QString collapsingWhitespace(const QString& text) {
    QString joined;
    joined.reserve(text.size());
    qsizetype pieceStart = -1;
    auto closePiece = [&](qsizetype end) {
        if (pieceStart < 0)
            return;
        if (!joined.isEmpty())
            joined.append(QLatin1Char(' '));
        joined.append(QStringView(text).mid(pieceStart, end - pieceStart));
        pieceStart = -1;
    };
    forEachCodePoint(text, [&](char32_t codePoint, qsizetype begin, qsizetype) {
        if (isWhitespaceOrNewline(codePoint))
            closePiece(begin);
        else if (pieceStart < 0)
            pieceStart = begin;
    });
    closePiece(text.size());
    return joined;
}

// The last component of a URL path, split before decoding so an escaped "/" stays in the name.
// A trailing "/" names the folder; the root path names itself.
QString lastPathComponent(const QUrl& url) {
    QString path = url.path(QUrl::FullyEncoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    const QString encoded = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return QUrl::fromPercentEncoding(encoded.toLatin1());
}

} // namespace

bool isWhitespaceOrNewline(char32_t codePoint) {
    if ((codePoint >= 0x09 && codePoint <= 0x0D) || codePoint == 0x85)
        return true;
    switch (QChar::category(codePoint)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString trimmedWhitespaceAndNewlines(const QString& text) {
    qsizetype begin = -1;
    qsizetype end = 0;
    forEachCodePoint(text, [&](char32_t codePoint, qsizetype from, qsizetype to) {
        if (isWhitespaceOrNewline(codePoint))
            return;
        if (begin < 0)
            begin = from;
        end = to;
    });
    if (begin < 0)
        return QString();
    return text.mid(begin, end - begin);
}

QString removingControlCharacters(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    forEachCodePoint(text, [&](char32_t codePoint, qsizetype begin, qsizetype end) {
        if (!isControlOrIllegal(codePoint))
            kept.append(QStringView(text).mid(begin, end - begin));
    });
    return kept;
}

std::optional<QString> normalizedContextText(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    // Control characters go after the white space was collapsed, so one that stood alone
    // between two spaces leaves both spaces behind.
    const QString cleaned =
        trimmedWhitespaceAndNewlines(removingControlCharacters(collapsingWhitespace(*text)));
    if (cleaned.isEmpty())
        return std::nullopt;
    return leftGraphemes(cleaned, kContextTextLimit);
}

std::optional<ApplicationIdentity>
applicationIdentity(const std::optional<QString>& bundleIdentifier,
                    const std::optional<QString>& displayName) {
    if (!bundleIdentifier)
        return std::nullopt;
    const QString trimmed = trimmedWhitespaceAndNewlines(*bundleIdentifier);
    if (trimmed.isEmpty())
        return std::nullopt;
    // The identifier is a key matched exactly by rules and exclusions, so it is only trimmed
    // and bounded, never otherwise rewritten.
    const QString identifier = leftGraphemes(trimmed, kBundleIdentifierLimit);
    const QString name = normalizedContextText(displayName).value_or(identifier);
    return ApplicationIdentity{identifier, name};
}

std::optional<QString> documentTitle(const std::optional<QString>& document) {
    if (!document)
        return std::nullopt;
    QUrl url(*document, QUrl::StrictMode);
    // An address written with "scheme://" is read leniently too, so a web address that carries a
    // stray space is still known for one and not recorded as a title.
    static const QRegularExpression hierarchical(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://"));
    if (!url.isValid() && hierarchical.match(*document).hasMatch())
        url = QUrl(*document, QUrl::TolerantMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        // A document reference keeps only its file name; any other address (a web page above
        // all) is never recorded, so the caller falls back to the window title.
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return normalizedContextText(lastPathComponent(url));
    }
    return normalizedContextText(*document);
}

QString appDisplayName(const QVariant& declaredName) {
    if (declaredName.metaType() == QMetaType::fromType<QString>())
        return declaredName.toString();
    return kProductName;
}

QString appDisplayName() {
    // Without a declared name Qt reports the executable's file name, which is no product name.
    QVariant declared;
    if (QCoreApplication::instance()) {
        const QString name = QCoreApplication::applicationName();
        const QString executable = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
        if (name != executable)
            declared = name;
    }
    return appDisplayName(declared);
}

} // namespace marrowby
