#pragma once

#include "app/InstalledApplicationNaming.h"

#include <memory>

namespace marrowby {

class DesktopEntryResolver;

// The installed applications as the desktop's application entries describe them: the entry
// whose desktop-file id is the identifier gives the name and the themed icon.
class WorkspaceApplicationNaming final : public InstalledApplicationNaming {
public:
    // Reads the standard XDG application folders once.
    WorkspaceApplicationNaming();
    // Uses an existing resolver (shared with capture, or a test's folders).
    explicit WorkspaceApplicationNaming(std::shared_ptr<const DesktopEntryResolver> resolver);
    ~WorkspaceApplicationNaming() override;

    std::optional<QString> displayName(const QString& bundleIdentifier) const override;
    std::optional<QIcon> icon(const QString& bundleIdentifier) const override;

private:
    std::shared_ptr<const DesktopEntryResolver> m_resolver;
};

} // namespace marrowby
