/*
 * Builds the name table for a list of identifiers, trying installed applications first, then
 * recorded names, then the identifier itself.
 */
#include "app/ApplicationNames.h"

namespace marrowby {

ApplicationNames resolveApplicationNames(const QList<QString>& bundleIdentifiers,
                                         const QHash<QString, QString>& known,
                                         const InstalledApplicationNaming& naming) {
    ApplicationNames result;
    for (const QString& identifier : bundleIdentifiers) {
        // A repeated identifier is resolved only once; its first entry stands.
        if (result.names.contains(identifier))
            continue;
        std::optional<QString> name;
        if (identifier != QLatin1String("unknown"))
            name = naming.displayName(identifier);
        if (!name) {
            const auto recorded = known.constFind(identifier);
            name = recorded != known.constEnd() ? *recorded : identifier;
        }
        result.names.insert(identifier, *name);
    }
    return result;
}

} // namespace marrowby
