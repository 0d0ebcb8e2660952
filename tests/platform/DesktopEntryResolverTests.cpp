#include "platform/linux/system/DesktopEntryResolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

class DesktopEntryResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        write(home, "org.example.Notes.desktop",
              "[Desktop Entry]\nType=Application\nName=Notes (mine)\nExec=notes\n");
        write(home, "org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
        write(system, "org.example.Notes.desktop",
              "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n");
        write(system, "org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\n");
        write(system, "code.desktop",
              "[Desktop Entry]\nType=Application\nName=Visual Studio Code\nStartupWMClass=Code\n"
              "Exec=code $(touch /tmp/never) %F\n");
        write(system, "firefox-esr.desktop",
              "# a comment\n[Desktop Entry]\nName = Firefox ESR \nName[de]=Firefox ESR (de)\n"
              "Type=Application\n\n[Desktop Action new-window]\nName=New Window\n");
        write(system, "org.inkscape.Inkscape.desktop",
              "[Desktop Entry]\nType=Application\nName=Inkscape\\sVector\n");
        write(system, "kde4/okular.desktop",
              "[Desktop Entry]\nType=Application\nName=Okular\nNoDisplay=true\n");
        write(system, "weblink.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=http://x\n");
        write(system, "junk.desktop", QByteArray("\xff\xfe\x00[Desktop Entry\n=\n\x01", 19));
        write(system, "huge.desktop",
              "[Desktop Entry]\nType=Application\nName=Huge\n" + QByteArray(1100 * 1024, '#'));
    }

    void write(const QString& dataDir, const QString& relative, const QByteArray& contents) {
        const QString path = dataDir + "/applications/" + relative;
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    DesktopEntryResolver resolver(QLocale locale = QLocale(QLocale::English,
                                                           QLocale::UnitedStates)) {
        return DesktopEntryResolver({home, system}, locale);
    }

    QTemporaryDir root;
    QString home = root.path() + "/home";
    QString system = root.path() + "/system";
};

WindowApplicationHints windowClass(const QString& instance, const QString& windowClass) {
    return {std::nullopt, std::nullopt, instance, windowClass, std::nullopt};
}

} // namespace

TEST_F(DesktopEntryResolverTest, ResolvesWindowHintsToDesktopFileIdsAndNames) {
    const auto r = resolver();
    const struct {
        const char* label;
        WindowApplicationHints hints;
        ResolvedApplication expected;
    } cases[] = {
        {"GTK application id",
         {"org.example.Notes", std::nullopt, "notes", "Notes", std::nullopt},
         {"org.example.Notes", "Notes (mine)"}},
        {"GTK id without an entry",
         {" org.example.Missing ", std::nullopt, "x", "X", std::nullopt},
         {"org.example.Missing", std::nullopt}},
        {"KDE desktop file path",
         {std::nullopt, "/usr/share/applications/code.desktop", "x", "X", std::nullopt},
         {"code", "Visual Studio Code"}},
        {"StartupWMClass", windowClass("code", "Code"), {"code", "Visual Studio Code"}},
        {"id matching the class, any case",
         windowClass("Navigator", "Firefox-ESR"),
         {"firefox-esr", "Firefox ESR"}},
        {"last id component matching the instance",
         windowClass("inkscape", "Org.inkscape.Inkscape2"),
         {"org.inkscape.Inkscape", "Inkscape Vector"}},
        {"entry in a subfolder", windowClass("kde4-okular", "Okular5"), {"kde4-okular", "Okular"}},
        {"no entry: the window class", windowClass("xterm", "XTerm"), {"XTerm", std::nullopt}},
        {"no class: the instance", windowClass("xterm", ""), {"xterm", std::nullopt}},
        {"nothing at all", windowClass("", " "), {std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.resolve(c.hints), c.expected) << c.label;
}

TEST_F(DesktopEntryResolverTest, EarlierDataDirectoriesShadowLaterOnesIncludingHiddenEntries) {
    const auto r = resolver();
    EXPECT_EQ(r.entry("org.example.Notes")->name, "Notes (mine)");
    EXPECT_FALSE(r.entry("org.example.Gone").has_value());
    QStringList ids;
    for (const auto& entry : r.applications())
        ids.append(entry.id);
    EXPECT_EQ(ids,
              (QStringList{"code", "firefox-esr", "org.example.Notes", "org.inkscape.Inkscape"}))
        << "no hidden, NoDisplay, non-application, broken or oversized entries";
}

TEST_F(DesktopEntryResolverTest, NameFollowsTheLocaleAndIgnoresLaterGroups) {
    EXPECT_EQ(resolver(QLocale(QLocale::German, QLocale::Germany)).entry("firefox-esr")->name,
              "Firefox ESR (de)");
    EXPECT_EQ(resolver().entry("firefox-esr")->name, "Firefox ESR");
}

TEST_F(DesktopEntryResolverTest, ReloadPicksUpNewlyInstalledApplications) {
    auto r = resolver();
    EXPECT_EQ(r.resolve(windowClass("gimp", "Gimp")).displayName, std::nullopt);
    write(system, "gimp.desktop", "[Desktop Entry]\nType=Application\nName=GIMP\n");
    r.reload();
    EXPECT_EQ(r.resolve(windowClass("gimp", "Gimp")), (ResolvedApplication{"gimp", "GIMP"}));
}

TEST(DesktopEntryParsing, TakesTheTextLiterallyWithOnlyTheStringEscapes) {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const auto entry = DesktopEntryResolver::parse(
        "[Desktop Entry]\nType=Application\nName=A\\sB\\\\C\\;$(rm -rf ~)`id`\nName=Second\n"
        "StartupWMClass= Tool \nExec=sh -c 'evil'\n",
        "tool", en);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, "A B\\C\\;$(rm -rf ~)`id`");
    EXPECT_EQ(entry->startupWMClass, "Tool");
    EXPECT_FALSE(DesktopEntryResolver::parse("Type=Application\nName=NoGroup\n", "x", en));
    EXPECT_FALSE(DesktopEntryResolver::parse("[Desktop Entry]\nType=Application\n", "x", en));
    EXPECT_EQ(DesktopEntryResolver::desktopFileId("kde4/sub/okular.desktop"), "kde4-sub-okular");
}
