/*
 * Tests how SaveFolders picks the folder a save panel opens in. For each file kind it uses the
 * folder of the last remembered absolute path, which it keeps in the preferences under a key for
 * that kind; otherwise it uses the documents folder, and home once documents is gone. The fixture
 * creates both folders inside a temporary directory and uses in-memory preferences, so a second
 * SaveFolders over the same preferences finds what the first one stored.
 */
#include "export/model/SaveFolders.h"
#include "support/InMemoryPreferences.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::InMemoryPreferences;

// Member order matters here. root must exist before documents and home are taken from it, and
// folders receives those paths when it is built; SetUp then creates the two directories.
class SaveFoldersTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString documents = root.filePath(QStringLiteral("Documents"));
    QString home = root.filePath(QStringLiteral("home"));
    InMemoryPreferences preferences;
    SaveFolders folders{preferences, documents, home};

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(documents));
        ASSERT_TRUE(QDir().mkpath(home));
    }
    // Creates a folder under the temporary root and returns its absolute path.
    QString made(const char* name) const {
        const QString path = root.filePath(QString::fromUtf8(name));
        QDir().mkpath(path);
        return path;
    }
};

TEST_F(SaveFoldersTest, EachKindStartsWhereItWasLastSavedElseInDocuments) {
    for (SaveFileKind kind : {SaveFileKind::csv, SaveFileKind::pdf, SaveFileKind::json})
        EXPECT_EQ(folders.startFolder(kind), documents);

    const QString invoices = made("Invoices");
    // remember is given a file path; the value stored is the folder that holds it, as the next
    // check shows.
    folders.remember(SaveFileKind::pdf, invoices + QStringLiteral("/March.pdf"));
    EXPECT_EQ(folders.startFolder(SaveFileKind::pdf), invoices);
    EXPECT_EQ(folders.startFolder(SaveFileKind::csv), documents) << "kinds keep their own";
    EXPECT_EQ(preferences.values.value(QStringLiteral("brevantile.savePanel.lastFolder.pdf")),
              QVariant(invoices));

    // Kept in the preferences: a later panel (a later launch) starts there too.
    SaveFolders later(preferences, documents, home);
    EXPECT_EQ(later.startFolder(SaveFileKind::pdf), invoices);
}

// Each bad value is written under the csv key in turn and must be ignored in favour of documents:
// a folder that no longer exists, a relative path, a number, and a path below documents that was
// never created.
TEST_F(SaveFoldersTest, AFolderThatIsGoneOrUnreadableFallsBackToDocumentsThenHome) {
    struct Case {
        const char* name;
        QVariant stored;
    };
    const QString gone = made("Gone");
    // The folder is created and then removed, so its path is absolute but no longer exists.
    QDir(gone).removeRecursively();
    const Case cases[] = {
        {"a deleted folder", QVariant(gone)},
        {"a relative path", QVariant(QStringLiteral("Invoices"))},
        {"a number", QVariant(42)},
        {"a file", QVariant(root.filePath(QStringLiteral("Documents")) + QStringLiteral("/x"))},
    };
    for (const Case& c : cases) {
        // The test writes straight to the preferences because remember would not store some of
        // these values, for example the relative path.
        preferences.values.insert(SaveFolders::key(SaveFileKind::csv), c.stored);
        EXPECT_EQ(folders.startFolder(SaveFileKind::csv), documents) << c.name;
    }
    // With documents deleted as well, the fallback moves on to home.
    QDir(documents).removeRecursively();
    EXPECT_EQ(folders.startFolder(SaveFileKind::csv), home);
}

// A relative file path stores nothing at all. Every key starts with brevantile.savePanel. and with
// none of the other preference prefixes listed here.
TEST_F(SaveFoldersTest, OnlyAbsolutePathsAreRememberedUnderKeysOfTheirOwn) {
    folders.remember(SaveFileKind::csv, QStringLiteral("relative.csv"));
    EXPECT_TRUE(preferences.values.isEmpty());
    for (SaveFileKind kind : {SaveFileKind::csv, SaveFileKind::pdf, SaveFileKind::json}) {
        const QString key = SaveFolders::key(kind);
        EXPECT_TRUE(key.startsWith(QStringLiteral("brevantile.savePanel."))) << key.toStdString();
        for (const char* other : {"brevantile.export.", "brevantile.capture.",
                                  "brevantile.privacy.", "brevantile.onboarding."})
            EXPECT_FALSE(key.startsWith(QLatin1String(other))) << key.toStdString();
    }
    // Each filter has the Qt file-dialog form "label (*.ext)".
    EXPECT_EQ(SaveFolders::nameFilter(SaveFileKind::csv), QStringLiteral("CSV files (*.csv)"));
    EXPECT_EQ(SaveFolders::nameFilter(SaveFileKind::pdf), QStringLiteral("PDF documents (*.pdf)"));
    EXPECT_EQ(SaveFolders::nameFilter(SaveFileKind::json), QStringLiteral("JSON files (*.json)"));
}

} // namespace
} // namespace marrowby
