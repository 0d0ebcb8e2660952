/*
 * Checks how resolved desktop entries become the installed-application list and how the list
 * filter decides whether to keep one. installedApplicationsByName takes entries in resolver order
 * and returns them sorted for display, each with its id as bundle identifier and the id plus
 * ".desktop" as file name. installedApplicationMatches tests one application against a typed
 * filter.
 */
#include "app/InstalledApplications.h"
#include "platform/linux/system/DesktopEntryResolver.h"

#include <gtest/gtest.h>

namespace marrowby {
namespace {

// Builds an entry with only id and name set, the two fields these tests depend on.
DesktopEntry entry(const char* id, const char* name) {
    DesktopEntry desktop;
    desktop.id = QString::fromUtf8(id);
    desktop.name = QString::fromUtf8(name);
    return desktop;
}

// Flattens each application to "name|fileName", so one comparison checks order and file names
// together.
QStringList names(const QList<InstalledApplication>& applications) {
    QStringList result;
    for (const InstalledApplication& application : applications)
        result.append(application.name + QLatin1Char('|') + application.fileName);
    return result;
}

TEST(InstalledApplications, ListedByNameWithTheirFileNamesAsDetails) {
    // The resolver gives them by id; the user looks for names.
    const QList<InstalledApplication> listed = installedApplicationsByName({
        entry("debian-uxterm", "UXTerm"),
        entry("firefox-esr", "Firefox ESR"),
        entry("org.example.Tool10", "Tool 10"),
        entry("org.example.Tool9", "Tool 9"),
        entry("org.kde.kate", "Kate"),
        entry("vim", "Vim"),
        entry("aaa.vim", "Vim"),
        entry("org.gnome.Evince", "evince"),
    });
    // The expected order shows how the sort works: case is ignored (evince before Firefox ESR),
    // digit runs compare as numbers (Tool 9 before Tool 10), and equal names fall back to file
    // name (aaa.vim.desktop before vim.desktop).
    EXPECT_EQ(names(listed),
              (QStringList{"evince|org.gnome.Evince.desktop", "Firefox ESR|firefox-esr.desktop",
                           "Kate|org.kde.kate.desktop", "Tool 9|org.example.Tool9.desktop",
                           "Tool 10|org.example.Tool10.desktop", "UXTerm|debian-uxterm.desktop",
                           "Vim|aaa.vim.desktop", "Vim|vim.desktop"}));
    EXPECT_EQ(listed.first().bundleIdentifier, QStringLiteral("org.gnome.Evince"));
}

TEST(InstalledApplications, TheFilterLooksAtNameAndFileNameCaseAndAccentsAside) {
    const InstalledApplication editor{QStringLiteral("org.example.Editor"),
                                      QStringLiteral("Éditeur de texte"),
                                      QStringLiteral("org.example.Editor.desktop")};
    struct Case {
        const char* filter;
        bool matches;
    };
    // The filter is trimmed and then matched as one piece against the name or the file name. Blank
    // filters match everything, while "editor x" fails even though each of its words appears in
    // the file name on its own.
    for (const Case& c : {Case{"", true}, Case{"  ", true}, Case{"editeur", true},
                          Case{"TEXTE", true}, Case{"example.ed", true}, Case{".desktop", true},
                          Case{"  texte ", true}, Case{"terminal", false}, Case{"editor x", false}})
        EXPECT_EQ(installedApplicationMatches(editor, QString::fromUtf8(c.filter)), c.matches)
            << c.filter;
}

} // namespace
} // namespace marrowby
