#pragma once

#include "shell/model/InstalledApplicationNaming.h"

#include <memory>

namespace marrowby {

class DesktopEntryResolver;

// Names and icons of the installed applications from their desktop entries, through the one
// resolver capture uses, so a name always belongs to the identifier capture recorded.
class WorkspaceApplicationNaming final : public InstalledApplicationNaming {
public:
    explicit WorkspaceApplicationNaming(std::shared_ptr<const DesktopEntryResolver> resolver);

    // Nothing for "unknown" (activity without an identified application) and for
    // applications that are not installed.
    std::optional<QString> displayName(const QString& bundleIdentifier) const override;
    QIcon icon(const QString& bundleIdentifier) const override;

    // The identifier of the application a desktop file describes: its desktop-file id (the
    // path below an "applications" folder, "/" turned into "-"), or its file name when it lies
    // elsewhere. Nothing when it is not a readable application entry. The file is only read.
    static std::optional<QString> bundleIdentifierOfDesktopFile(const QString& path);

private:
    std::shared_ptr<const DesktopEntryResolver> m_resolver;
};

} // namespace marrowby
