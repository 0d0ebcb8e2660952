/*
 * Looks up desktop entries through the shared resolver to give an application's name and icon. It
 * also turns a desktop file on disk into the identifier that this lookup takes. Name and icon both
 * give nothing for "unknown" or when there is no resolver. The file path is checked for kind,
 * suffix and size before it is read and parsed.
 */
#include "shell/model/WorkspaceApplicationNaming.h"

#include "platform/linux/DesktopEntryResolver.h"

#include <QFile>
#include <QFileInfo>

namespace marrowby {

namespace {

// The placeholder identifier of activity without an identified application.
const QString kUnknownApplication = QStringLiteral("unknown");
// Desktop files are small; anything larger is not one.
constexpr qint64 kLargestDesktopFile = 1 << 20;

bool isImageFile(const QString& path) {
    static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("svg"),
                                      QStringLiteral("svgz"), QStringLiteral("xpm")};
    const QFileInfo file(path);
    // Only regular files count, and the suffix is compared lower-cased, so "tool.SVG" passes and a
    // folder named "x.png" does not.
    return file.isFile() && suffixes.contains(file.suffix().toLower());
}

} // namespace

WorkspaceApplicationNaming::WorkspaceApplicationNaming(
    std::shared_ptr<const DesktopEntryResolver> resolver)
    : m_resolver(std::move(resolver)) {}

std::optional<QString>
WorkspaceApplicationNaming::displayName(const QString& bundleIdentifier) const {
    if (bundleIdentifier == kUnknownApplication || !m_resolver)
        return std::nullopt;
    const std::optional<DesktopEntry> entry = m_resolver->entry(bundleIdentifier);
    return entry ? std::optional<QString>(entry->name) : std::nullopt;
}

QIcon WorkspaceApplicationNaming::icon(const QString& bundleIdentifier) const {
    if (bundleIdentifier == kUnknownApplication || !m_resolver)
        return {};
    const std::optional<DesktopEntry> entry = m_resolver->entry(bundleIdentifier);
    if (!entry || entry->icon.isEmpty())
        return {};
    // An absolute path is used only when it names an image file; anything else must be a
    // plain theme name, never a path.
    if (QFileInfo(entry->icon).isAbsolute())
        return isImageFile(entry->icon) ? QIcon(entry->icon) : QIcon();
    // A relative value that holds a slash, such as "icons/x", is neither an absolute path nor a
    // theme name, and it gives no icon.
    if (entry->icon.contains(u'/'))
        return {};
    return QIcon::fromTheme(entry->icon);
}

std::optional<QString>
WorkspaceApplicationNaming::bundleIdentifierOfDesktopFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.suffix() != QStringLiteral("desktop") ||
        info.size() > kLargestDesktopFile)
        return std::nullopt;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The read is capped at the same 1 MiB limit (1 << 20 = 1048576 bytes), in case the file grew
    // after its size was checked.
    const QByteArray contents = file.read(kLargestDesktopFile);
    const QString canonical = info.canonicalFilePath();
    const QString folder = QStringLiteral("/applications/");
    // The canonical path resolves links, and the last "/applications/" in it is taken:
    // "/usr/share/applications/kde/x.desktop" yields "kde/x.desktop", which goes to desktopFileId.
    const qsizetype below = canonical.lastIndexOf(folder);
    const QString id = DesktopEntryResolver::desktopFileId(
        below >= 0 ? canonical.mid(below + folder.size()) : info.fileName());
    // Only whether parsing succeeds under the current locale matters; the parsed entry itself is
    // dropped.
    if (id.isEmpty() || !DesktopEntryResolver::parse(contents, id, QLocale()))
        return std::nullopt;
    return id;
}

} // namespace marrowby
