#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace marrowby {

// Display names by application identifier, built once by a screen that shows many
// applications. An identifier without an entry has no known name; the screen decides what to
// show instead.
struct ApplicationNames {
    QHash<QString, QString> names;

    std::optional<QString> name(const QString& bundleIdentifier) const {
        const auto it = names.constFind(bundleIdentifier);
        return it == names.cend() ? std::nullopt : std::optional<QString>(*it);
    }

    bool operator==(const ApplicationNames&) const = default;
};

} // namespace marrowby
