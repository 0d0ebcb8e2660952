/*
 * Tests how application identifiers become display names. resolveApplicationNames is checked
 * against a fake installed-application lookup that records every question, and
 * WorkspaceApplicationNaming against a desktop entry written into a temporary directory.
 */
#include "app/ApplicationNames.h"
#include "app/WorkspaceApplicationNaming.h"
#include "platform/linux/system/DesktopEntryResolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace Qt::Literals::StringLiterals;

namespace {

// Knows one installed application and counts every question.
class OneInstalledApplication final : public InstalledApplicationNaming {
public:
    // Filled by the const displayName, hence mutable. The tests count entries in it to see which
    // identifiers were looked up and how often.
    mutable QStringList asked;
    std::optional<QString> displayName(const QString& bundleIdentifier) const override {
        asked << bundleIdentifier;
        if (bundleIdentifier == u"org.example.Notes"_s)
            return u"Notes"_s;
        return std::nullopt;
    }
    std::optional<QIcon> icon(const QString&) const override { return std::nullopt; }
};

// Notes is listed twice, and its installed name wins over the recorded one. Gone falls back to its
// recorded name. unknown and raw.class are neither installed nor recorded, so each keeps its
// identifier as its name.
TEST(ApplicationNamesTest, InstalledNameWinsThenRecordedNameThenIdentifier) {
    const OneInstalledApplication naming;
    const ApplicationNames names = resolveApplicationNames(
        {u"org.example.Notes"_s, u"org.example.Gone"_s, u"unknown"_s, u"org.example.Notes"_s,
         u"raw.class"_s},
        {{u"org.example.Notes"_s, u"Notes (recorded)"_s}, {u"org.example.Gone"_s, u"Gone app"_s}},
        naming);
    EXPECT_EQ(names.names, (QHash<QString, QString>{{u"org.example.Notes"_s, u"Notes"_s},
                                                    {u"org.example.Gone"_s, u"Gone app"_s},
                                                    {u"unknown"_s, u"unknown"_s},
                                                    {u"raw.class"_s, u"raw.class"_s}}));
    EXPECT_FALSE(naming.asked.contains(u"unknown"_s)) << "never looked up as an application";
    EXPECT_EQ(naming.asked.count(u"org.example.Notes"_s), 1);
    // An identifier that was not in the input gets no name at all, rather than falling back to
    // itself.
    EXPECT_EQ(names.name(u"nothing"_s), std::nullopt);
}

TEST(ApplicationNamesTest, WorkspaceNamingReadsTheDesktopEntries) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir().mkpath(root.path() + u"/applications"_s);
    // The entry is placed under applications/ in the root that is handed to DesktopEntryResolver,
    // with the identifier as its file name.
    QFile entry(root.path() + u"/applications/org.example.Notes.desktop"_s);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n");
    entry.close();
    const WorkspaceApplicationNaming naming(
        std::make_shared<DesktopEntryResolver>(QStringList{root.path()}));
    EXPECT_EQ(naming.displayName(u"org.example.Notes"_s), u"Notes"_s);
    EXPECT_EQ(naming.displayName(u"org.example.Missing"_s), std::nullopt);
    // No entry exists for unknown, so it resolves to nothing, the same as a missing identifier.
    EXPECT_EQ(naming.displayName(u"unknown"_s), std::nullopt);
    EXPECT_EQ(naming.icon(u"org.example.Missing"_s), std::nullopt);
}

} // namespace
