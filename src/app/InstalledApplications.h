#pragma once

#include <QList>
#include <QString>

namespace marrowby {

struct DesktopEntry;

// One application installed on this computer, as the application choosers list it.
struct InstalledApplication {
    // The desktop-file id: what capture records for the application.
    QString bundleIdentifier;
    QString name;
    // The desktop file's name, shown beside the name as a detail.
    QString fileName;

    bool operator==(const InstalledApplication&) const = default;
};

// The applications the desktop lists, by name in the user's locale (digits by value, letter
// case aside), ties by identifier.
QList<InstalledApplication> installedApplicationsByName(const QList<DesktopEntry>& entries);

// Whether `application` is one the text typed to filter the list asks for: its name or its file
// name holds the text, letter case and accents aside. A blank filter keeps every application.
bool installedApplicationMatches(const InstalledApplication& application, const QString& filter);

} // namespace marrowby
