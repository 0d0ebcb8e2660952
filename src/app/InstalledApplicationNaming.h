#pragma once

#include <QIcon>
#include <QString>
#include <optional>

namespace marrowby {

// Names and icons of the applications installed on this computer, looked up by application
// identifier (the desktop-file id). Lookups are synchronous and keep no cache; callers that
// show many names build an ApplicationNames table once.
class InstalledApplicationNaming {
public:
    virtual ~InstalledApplicationNaming() = default;
    // Nothing for "unknown" and for applications that are not installed.
    virtual std::optional<QString> displayName(const QString& bundleIdentifier) const = 0;
    virtual std::optional<QIcon> icon(const QString& bundleIdentifier) const = 0;
};

} // namespace marrowby
