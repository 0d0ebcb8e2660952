#pragma once

#include <QIcon>
#include <QString>
#include <optional>

namespace marrowby {

// Looks up the display name and icon of an installed application by its identifier.
class InstalledApplicationNaming {
public:
    virtual ~InstalledApplicationNaming() = default;
    virtual std::optional<QString> displayName(const QString& bundleIdentifier) const = 0;
    // A null icon when there is none.
    virtual QIcon icon(const QString& bundleIdentifier) const = 0;
};

} // namespace marrowby
