#pragma once

#include "app/InstalledApplicationNaming.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace marrowby {

// Display names by application identifier, built once per load for the screens that show
// many applications. An identifier without an entry has no known name.
struct ApplicationNames {
    QHash<QString, QString> names;

    std::optional<QString> name(const QString& bundleIdentifier) const {
        const auto found = names.constFind(bundleIdentifier);
        if (found == names.constEnd())
            return std::nullopt;
        return *found;
    }

    bool operator==(const ApplicationNames&) const = default;
};

// One entry for every distinct identifier: the installed application's current name, else the
// name recorded with the activity (`known`), else the identifier itself. "unknown" is never
// looked up as an installed application.
ApplicationNames resolveApplicationNames(const QList<QString>& bundleIdentifiers,
                                         const QHash<QString, QString>& known,
                                         const InstalledApplicationNaming& naming);

} // namespace marrowby
