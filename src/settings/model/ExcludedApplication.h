#pragma once

#include <QHash>
#include <QString>

namespace marrowby {

// An application whose activity is kept out of the billable record, as the capture settings
// list it: its identifier (the desktop-file id capture records) and the name shown.
struct ExcludedApplication {
    QString bundleIdentifier;
    QString name;

    bool operator==(const ExcludedApplication&) const = default;
};

inline size_t qHash(const ExcludedApplication& application, size_t seed = 0) {
    return qHashMulti(seed, application.bundleIdentifier, application.name);
}

} // namespace marrowby
