/*
 * Tests the export file helpers. proposedFileName must date the name in the given zone using
 * digits 0–9, even under an Arabic default locale. writeFile must create an owner-only file,
 * replace an existing file's content whole and leave no extra files behind. When writeFile is
 * refused a location, it must throw an ActivityDataExportProblem that carries a message and a
 * detail, and it must write nothing. The locale test changes the process-wide default, so it
 * restores the previous default before it ends.
 */
#include "support/TestCalendars.h"

#include "data/engine/ActivityDataExportFile.h"
#include "data/engine/ActivityDataExportProblem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace marrowby;
using namespace marrowby::test;
namespace Export = marrowby::ActivityDataExport;

namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(DataExportFile, ProposedNameCarriesTheLocalDateInFixedDigits) {
    const QLocale previous;
    // The Egyptian Arabic locale formats numbers with non-Latin digits, so a name built through
    // the default locale would show in the expected strings.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // 00:30 in Berlin is still the previous day in UTC.
    const Instant justAfterMidnight = instantAt("2026-03-10T00:30:00", "Europe/Berlin");

    EXPECT_EQ(Export::proposedFileName(justAfterMidnight, QTimeZone("Europe/Berlin")),
              "Marrowby data 2026-03-10.json");
    EXPECT_EQ(Export::proposedFileName(justAfterMidnight, QTimeZone("UTC")),
              "Marrowby data 2026-03-09.json");
    // The EXPECT_EQ checks above are non-fatal, so this restore still runs when they fail and
    // later tests keep the old locale.
    QLocale::setDefault(previous);
}

TEST(DataExportFile, NewFileIsTheOwnersOnlyAndAnOldOneIsReplacedWhole) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export")); // no ending is added
    Export::writeFile("{\n  \"formatVersion\" : 1\n}\n", path);

    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    // The 0777 mask keeps only the permission bits, and 0600 is read and write for the owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    Export::writeFile("{}", path);
    EXPECT_EQ(contentsOf(path), "{}");
    // The folder holds only "export", so the second write left no temporary sibling and added no
    // file ending.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"export"});
}

TEST(DataExportFile, RefusedLocationSaysWhyAndWritesNothing) {
    QTemporaryDir folder;
    // The first path sits in a subfolder that does not exist, and the second path is the folder
    // itself, which is a directory.
    for (const QString& path : {folder.filePath(QStringLiteral("missing/x.json")), folder.path()}) {
        try {
            Export::writeFile("new", path);
            ADD_FAILURE() << "writing to " << path.toStdString() << " was not refused";
        } catch (const ActivityDataExportProblem& problem) {
            EXPECT_TRUE(problem.message().startsWith("The file could not be written. "));
            EXPECT_FALSE(problem.writeDetail().isEmpty());
        }
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
