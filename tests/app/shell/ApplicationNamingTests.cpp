/*
 * Tests application naming from desktop entries written into a temporary data directory.
 * DesktopEntryResolver reads those entries with a fixed English locale. WorkspaceApplicationNaming
 * turns an application identifier into a display name and an icon. bundleIdentifierOfDesktopFile
 * turns a chosen desktop file into the same identifier. The last test checks that ApplicationNames
 * equality ignores insertion order.
 */
#include "app/ApplicationNames.h"
#include "app/DesktopFileChoice.h"
#include "app/WorkspaceApplicationNaming.h"
#include "platform/linux/system/DesktopEntryResolver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

class ApplicationNamingTest : public ::testing::Test {
protected:
    // Each test gets its own directory, removed with the fixture, and it is the only data
    // directory the resolver searches.
    QTemporaryDir data;

    // Writes below applications/, creating any subdirectory, and returns the full path for the
    // tests of chosen files.
    QString write(const QString& relativePath, const QByteArray& contents) {
        const QString path = data.path() + QStringLiteral("/applications/") + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    // A fixed locale keeps the chosen Name independent of the machine running the tests.
    WorkspaceApplicationNaming naming() {
        return WorkspaceApplicationNaming(std::make_shared<DesktopEntryResolver>(
            QStringList{data.path()}, QLocale(QLocale::English, QLocale::UnitedStates)));
    }

    // A minimal application entry; extra lines are appended after Name.
    static QByteArray entry(const char* name, const QByteArray& extra = {}) {
        return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\n" + extra;
    }
};

} // namespace

TEST_F(ApplicationNamingTest, NamesInstalledApplicationsThroughTheResolver) {
    // The icon is an absolute path into the data directory, and no file exists there yet.
    write(QStringLiteral("org.example.Editor.desktop"),
          entry("Editor", "Icon=" + QFile::encodeName(data.path()) + "/editor.png\n"));
    write(QStringLiteral("unknown.desktop"), entry("Placeholder", "Icon=text-x-generic\n"));
    // A file in the kde/ subdirectory is looked up as "kde-" plus its base name, as the
    // displayName call below shows.
    write(QStringLiteral("kde/org.example.Viewer.desktop"),
          entry("Viewer", "Icon=../../../etc/passwd\n"));
    const WorkspaceApplicationNaming names = naming();

    EXPECT_EQ(names.displayName(QStringLiteral("org.example.Editor")), QStringLiteral("Editor"));
    EXPECT_EQ(names.displayName(QStringLiteral("kde-org.example.Viewer")),
              QStringLiteral("Viewer"));
    // The placeholder of unidentified activity is never looked up, even when installed.
    EXPECT_EQ(names.displayName(QStringLiteral("unknown")), std::nullopt);
    EXPECT_TRUE(!names.icon(QStringLiteral("unknown")));
    // Not installed: no name and no icon.
    EXPECT_EQ(names.displayName(QStringLiteral("org.example.Missing")), std::nullopt);
    EXPECT_TRUE(!names.icon(QStringLiteral("org.example.Missing")));
    // An icon path that is no image file, or a relative path, is not followed.
    EXPECT_FALSE(names.icon(QStringLiteral("org.example.Editor")));
    EXPECT_FALSE(names.icon(QStringLiteral("kde-org.example.Viewer")));
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(data.path() + QStringLiteral("/editor.png")));
    // The same naming object finds the icon once the PNG exists, so an earlier miss is not
    // remembered.
    EXPECT_TRUE(names.icon(QStringLiteral("org.example.Editor")));
}

// The identifier is the file name without ".desktop", with a subdirectory joined on by "-".
TEST_F(ApplicationNamingTest, ChosenDesktopFilesGiveTheResolversIdentifier) {
    EXPECT_EQ(bundleIdentifierOfDesktopFile(
                  write(QStringLiteral("org.example.Editor.desktop"), entry("Editor"))),
              QStringLiteral("org.example.Editor"));
    EXPECT_EQ(
        bundleIdentifierOfDesktopFile(write(QStringLiteral("kde/viewer.desktop"), entry("Viewer"))),
        QStringLiteral("kde-viewer"));
    // Not an application, no name, not a desktop file, missing: nothing.
    EXPECT_EQ(bundleIdentifierOfDesktopFile(
                  write(QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nName=Site\n")),
              std::nullopt);
    EXPECT_EQ(bundleIdentifierOfDesktopFile(
                  write(QStringLiteral("nameless.desktop"), "[Desktop Entry]\nType=Application\n")),
              std::nullopt);
    EXPECT_EQ(
        bundleIdentifierOfDesktopFile(write(QStringLiteral("script.sh"), "#!/bin/sh\necho hi\n")),
        std::nullopt);
    EXPECT_EQ(bundleIdentifierOfDesktopFile(data.path() + QStringLiteral("/none.desktop")),
              std::nullopt);
}

// Equality compares the names map by contents; inserting an existing key replaces its value and
// makes the two differ.
TEST(ApplicationNamesTests, EqualWhateverTheOrderOfInsertion) {
    ApplicationNames first;
    first.names.insert(QStringLiteral("a"), QStringLiteral("A"));
    first.names.insert(QStringLiteral("b"), QStringLiteral("B"));
    ApplicationNames second;
    second.names.insert(QStringLiteral("b"), QStringLiteral("B"));
    second.names.insert(QStringLiteral("a"), QStringLiteral("A"));
    EXPECT_EQ(first, second);
    second.names.insert(QStringLiteral("a"), QStringLiteral("Other"));
    EXPECT_NE(first, second);
}
