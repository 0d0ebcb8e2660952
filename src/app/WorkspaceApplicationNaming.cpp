#include "app/WorkspaceApplicationNaming.h"

#include "platform/linux/DesktopEntryResolver.h"

namespace marrowby {

namespace {
bool isUnknown(const QString& bundleIdentifier) {
    return bundleIdentifier == QLatin1String("unknown");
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
    if (isUnknown(bundleIdentifier) || !m_resolver)
        return std::nullopt;
    const std::optional<DesktopEntry> entry = m_resolver->entry(bundleIdentifier);
    if (!entry)
        return std::nullopt;
    return entry->name;
}

std::optional<QIcon> WorkspaceApplicationNaming::icon(const QString& bundleIdentifier) const {
    if (isUnknown(bundleIdentifier) || !m_resolver || !m_resolver->entry(bundleIdentifier))
        return std::nullopt;
    // Desktop entries conventionally name their icon after their id.
    const QIcon themed = QIcon::fromTheme(bundleIdentifier);
    if (themed.isNull())
        return std::nullopt;
    return themed;
}

} // namespace marrowby
