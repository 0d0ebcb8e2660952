/*
 * Turns desktop entries into the list the application choosers show, and filters that list by
 * typed text. Each file name is the id plus ".desktop". The list is sorted stably by localized
 * name, then by the code-point order of the id. Matching folds both sides of the text before
 * testing whether one contains the other.
 */
#include "app/InstalledApplications.h"

#include "domain/LocalizedStandardOrder.h"
#include "domain/TextFormats.h"
#include "platform/linux/system/DesktopEntryResolver.h"
#include "review/engine/RuleMatching.h"

#include <algorithm>

namespace marrowby {

QList<InstalledApplication> installedApplicationsByName(const QList<DesktopEntry>& entries) {
    QList<InstalledApplication> applications;
    applications.reserve(entries.size());
    for (const DesktopEntry& entry : entries)
        applications.append({entry.id, entry.name, entry.id + QStringLiteral(".desktop")});
    std::stable_sort(applications.begin(), applications.end(),
                     [](const InstalledApplication& a, const InstalledApplication& b) {
                         const int byName = localizedStandardCompare(a.name, b.name);
                         if (byName != 0)
                             return byName < 0;
                         // A tie on the name falls back to the identifier, so two entries both
                         // named "Terminal" keep a fixed order from one call to the next.
                         return codePointLess(a.bundleIdentifier, b.bundleIdentifier);
                     });
    return applications;
}

bool installedApplicationMatches(const InstalledApplication& application, const QString& filter) {
    const QString fragment = foldedForMatching(filter.trimmed());
    if (fragment.isEmpty())
        return true;
    return foldedTextContains(foldedForMatching(application.name), fragment) ||
           foldedTextContains(foldedForMatching(application.fileName), fragment);
}

} // namespace marrowby
