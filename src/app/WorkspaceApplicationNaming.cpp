/*
 * Looks up an application identifier in a desktop-entry resolver and turns the matching entry into
 * a display name or an icon. Both lookups return nothing for the identifier "unknown", when there
 * is no resolver, or when the resolver finds no entry. The icon lookup also returns nothing when
 * the icon it picks turns out null. The resolver is held by a shared pointer, so one resolver can
 * serve several instances.
 */
#include "app/WorkspaceApplicationNaming.h"

#include "platform/linux/system/DesktopEntryResolver.h"

#include <QFileInfo>

namespace marrowby {

namespace {
// The exact text "unknown" means no application and is never passed to the resolver.
bool isUnknown(const QString& bundleIdentifier) {
    return bundleIdentifier == QLatin1String("unknown");
}

// Only an existing regular file with one of these suffixes passes, compared case-insensitively:
// "Icon.PNG" passes, while a directory or "icon.txt" does not.
bool isImageFile(const QString& path) {
    static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("svg"),
                                      QStringLiteral("svgz"), QStringLiteral("xpm")};
    const QFileInfo file(path);
    return file.isFile() && suffixes.contains(file.suffix().toLower());
}
} // namespace

WorkspaceApplicationNaming::WorkspaceApplicationNaming()
    : m_resolver(std::make_shared<DesktopEntryResolver>()) {}

WorkspaceApplicationNaming::WorkspaceApplicationNaming(
    std::shared_ptr<const DesktopEntryResolver> resolver)
    : m_resolver(std::move(resolver)) {}

WorkspaceApplicationNaming::~WorkspaceApplicationNaming() = default;

std::optional<QString>
WorkspaceApplicationNaming::displayName(const QString& bundleIdentifier) const {
    // The injecting constructor can receive a null resolver, so it is checked before any use.
    if (isUnknown(bundleIdentifier) || !m_resolver)
        return std::nullopt;
    const std::optional<DesktopEntry> entry = m_resolver->entry(bundleIdentifier);
    if (!entry)
        return std::nullopt;
    return entry->name;
}

std::optional<QIcon> WorkspaceApplicationNaming::icon(const QString& bundleIdentifier) const {
    if (isUnknown(bundleIdentifier) || !m_resolver)
        return std::nullopt;
    const std::optional<DesktopEntry> entry = m_resolver->entry(bundleIdentifier);
    if (!entry)
        return std::nullopt;
    // A relative Icon value that contains a slash matches no branch. The icon stays null and the
    // method returns nothing.
    QIcon icon;
    if (entry->icon.isEmpty()) {
        // Without an Icon key, entries conventionally name their icon after their id.
        icon = QIcon::fromTheme(bundleIdentifier);
    } else if (QFileInfo(entry->icon).isAbsolute()) {
        // The entry is outside text: an absolute path is followed only to an image file.
        if (isImageFile(entry->icon))
            icon = QIcon(entry->icon);
    } else if (!entry->icon.contains(u'/')) {
        icon = QIcon::fromTheme(entry->icon);
    }
    // A theme without the named icon also gives a null icon, which is reported as no icon.
    if (icon.isNull())
        return std::nullopt;
    return icon;
}

} // namespace marrowby
