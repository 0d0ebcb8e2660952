/*
 * Checks that the save panel ends its coroutine with the chosen path on save, and with no path on
 * cancel, on window close or when its parent window is deleted. It also checks that a later panel
 * on the same location still saves. Each test starts `chooseSaveLocation` as a task held in a
 * `shared_ptr`, finds the Qt widget dialog it opened through `FileDialogDriver`, answers it, then
 * waits in `resultWithin`. The outer optional there tells "no answer in time" apart from an
 * answer, and the inner one is the panel's own answer. A second suite steps through file kinds
 * over in-memory preferences to check the folder each panel opens in, its filter and the folder it
 * remembers.
 */
#include "app/DetachedTask.h"
#include "export/view/FileDialogSaveLocation.h"
#include "support/FileDialogDriving.h"
#include "support/InMemoryPreferences.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// What the panel's task gave, or nothing when it had not ended within `timeout` ms (the task
// is left running: a panel that never answers must fail the test, not hang it).
std::optional<std::optional<QString>>
resultWithin(std::shared_ptr<QCoro::Task<std::optional<QString>>> task, int timeout = 30000) {
    // Shared with the detached runner, so the slot stays alive if the task finishes after this
    // function has returned on timeout.
    auto result = std::make_shared<std::optional<std::optional<QString>>>();
    // Takes both `shared_ptr`s by value and fills the outer optional only after the panel's task
    // ends, so `has_value()` marks completion even when the answer itself is `nullopt`.
    auto runner = [](auto task, auto result) -> QCoro::Task<> { result->emplace(co_await *task); };
    startDetached(runner(task, result), "Waiting for the save panel");
    (void)QTest::qWaitFor([&] { return result->has_value(); }, timeout);
    // Returns an empty outer optional when the timeout passed with nothing stored.
    return *result;
}

// The three ways a user can end the panel: its save button, its cancel button, or closing the
// dialog window itself.
enum class Answer { save, cancel, windowClose };

// `name` becomes the suffix of each instantiated test's name.
struct AnswerCase {
    const char* name;
    Answer answer;
};

// The desktop save panel over Qt's own file dialog, shown for a window as the export sheet
// shows it.
class FileDialogSaveLocationTest : public ::testing::TestWithParam<AnswerCase> {
protected:
    // Temporary folder holding the paths the tests save to. It is removed with the fixture.
    QTemporaryDir folder;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Declared after `window` so that `window` is already built when its pointer is passed here,
    // since members initialise in declaration order.
    FileDialogSaveLocation location{window.get()};

    // Set before any dialog exists so Qt's widget dialog is used; the driver and the
    // `fileNameEdit` lookup reach into that dialog's child widgets.
    static void SetUpTestSuite() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    // The panel is opened for this window, so it is shown first.
    void SetUp() override { window->show(); }

    // Opens the panel, answers it and returns what the panel's task gave, with the dialog it
    // showed (deleted once the answer was taken).
    std::optional<std::optional<QString>> choose(Answer answer, const QString& path,
                                                 QPointer<QFileDialog>& shown) {
        // The task is created before the dialog is looked for, because the dialog to find is the
        // one this call opens.
        auto task = std::make_shared<QCoro::Task<std::optional<QString>>>(
            location.chooseSaveLocation(SaveFileKind::csv, QStringLiteral("Marrowby.csv")));
        shown = FileDialogDriver::openDialog();
        // `EXPECT` rather than `ASSERT`, because this helper returns a value. Returning `nullopt`
        // then makes the caller's "never answered" assertion fail.
        EXPECT_NE(shown, nullptr) << "no file dialog opened";
        if (!shown)
            return std::nullopt;
        // The suggested name passed to `chooseSaveLocation` must already be in the dialog's name
        // field.
        EXPECT_EQ(shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                  QStringLiteral("Marrowby.csv"));
        switch (answer) {
        case Answer::save:
            EXPECT_TRUE(FileDialogDriver::save(shown, path));
            break;
        case Answer::cancel:
            EXPECT_TRUE(FileDialogDriver::cancel(shown));
            break;
        case Answer::windowClose:
            // Closes the dialog window directly, without either button.
            shown->close();
            break;
        }
        return resultWithin(task);
    }
};

// For each answer, the first panel must give the expected result and its dialog must be deleted. A
// second panel on the same `location` must then still return its path.
TEST_P(FileDialogSaveLocationTest, EveryAnswerEndsThePanelAndTheNextOneStillSaves) {
    const QString first = folder.filePath(QStringLiteral("first.csv"));
    QPointer<QFileDialog> shown;
    const std::optional<std::optional<QString>> chosen = choose(GetParam().answer, first, shown);
    ASSERT_TRUE(chosen.has_value()) << "the panel never answered";
    if (GetParam().answer == Answer::save)
        EXPECT_EQ(*chosen, std::optional<QString>(first));
    else
        EXPECT_EQ(*chosen, std::nullopt);
    // Runs pending deferred deletions now, so a dialog released with `deleteLater` is gone and the
    // `QPointer` has been nulled before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "the dialog outlived its answer";

    const QString second = folder.filePath(QStringLiteral("second.csv"));
    // Both optionals must hold a value: the panel answered, and it answered with the second path.
    EXPECT_EQ(choose(Answer::save, second, shown),
              std::optional<std::optional<QString>>(std::optional<QString>(second)))
        << "the next panel did not save";
}

// The lambda names each instance after its case, for example a `Cancel` suffix.
INSTANTIATE_TEST_SUITE_P(Answers, FileDialogSaveLocationTest,
                         ::testing::Values(AnswerCase{"Save", Answer::save},
                                           AnswerCase{"Cancel", Answer::cancel},
                                           AnswerCase{"WindowClose", Answer::windowClose}),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel over remembered folders: where it opens, what it shows, and what it keeps.
TEST(FileDialogSaveLocationFolders, OpensWhereThisKindWasLastSavedWithItsFilter) {
    // Set here as well, because this plain `TEST` is outside the fixture whose `SetUpTestSuite`
    // sets the attribute.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QTemporaryDir root;
    const QString documents = root.filePath(QStringLiteral("Documents"));
    const QString invoices = root.filePath(QStringLiteral("Invoices"));
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir().mkpath(invoices));
    test::InMemoryPreferences preferences;
    QWidget window;
    window.show();
    // `documents` is where a kind with no remembered folder opens, as the pdf and json steps
    // expect.
    FileDialogSaveLocation location(
        &window, std::make_shared<SaveFolders>(preferences, documents, root.path()));

    struct Step {
        SaveFileKind kind;
        const char* name;
        QString expectedFolder;
        QString filter;
        QString savedTo; // a full path, or a bare name saved where the panel opened
    };
    // Trace: the first csv panel opens in `documents` and saves into `invoices`, so the second csv
    // panel opens in `invoices`. The pdf and json panels still open in `documents`. The bare "day"
    // saved by the pdf step gets the pdf suffix added.
    const Step steps[] = {
        {SaveFileKind::csv, "day.csv", documents, "CSV files (*.csv)",
         invoices + QStringLiteral("/day.csv")},
        {SaveFileKind::csv, "again.csv", invoices, "CSV files (*.csv)", "again.csv"},
        {SaveFileKind::pdf, "day.pdf", documents, "PDF documents (*.pdf)", "day"},
        {SaveFileKind::json, "all.json", documents, "JSON files (*.json)", "all.json"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        auto task = std::make_shared<QCoro::Task<std::optional<QString>>>(
            location.chooseSaveLocation(step.kind, QString::fromUtf8(step.name)));
        QPointer<QFileDialog> shown = FileDialogDriver::openDialog();
        ASSERT_NE(shown, nullptr);
        // Canonical paths are compared so that a temporary folder reached through a symlink still
        // matches.
        EXPECT_EQ(QDir(shown->directory()).canonicalPath(),
                  QDir(step.expectedFolder).canonicalPath());
        // Each panel lists only its kind's filter and has it selected.
        EXPECT_EQ(shown->nameFilters(), QStringList{step.filter});
        EXPECT_EQ(shown->selectedNameFilter(), step.filter);
        ASSERT_TRUE(FileDialogDriver::save(shown, step.savedTo));
        const std::optional<std::optional<QString>> chosen = resultWithin(task);
        ASSERT_TRUE(chosen.has_value() && chosen->has_value());
        // A bare name lands in the folder the panel opened in, with the kind's extension.
        const QString expected = QFileInfo(step.savedTo).isAbsolute()
                                     ? step.savedTo
                                     : step.expectedFolder + QLatin1Char('/') +
                                           QFileInfo(step.savedTo).completeBaseName() +
                                           QLatin1Char('.') + SaveFolders::suffix(step.kind);
        // Both sides are made absolute so that relative and absolute spellings of one file compare
        // equal.
        EXPECT_EQ(QFileInfo(**chosen).absoluteFilePath(), QFileInfo(expected).absoluteFilePath());
        // Deletes the finished dialog before the next step looks for the newly opened one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The last csv save went to `invoices`, so that folder is what the preferences keep for csv.
    EXPECT_EQ(preferences.values.value(SaveFolders::key(SaveFileKind::csv)), QVariant(invoices));
}

// Deleting the parent window while the panel is open must still end the task, and with no path.
TEST_F(FileDialogSaveLocationTest, AWindowClosedUnderTheOpenPanelEndsItWithoutAnAnswer) {
    auto task = std::make_shared<QCoro::Task<std::optional<QString>>>(
        location.chooseSaveLocation(SaveFileKind::csv, QStringLiteral("Marrowby.csv")));
    ASSERT_NE(FileDialogDriver::openDialog(), nullptr);
    window.reset();
    const std::optional<std::optional<QString>> chosen = resultWithin(task);
    ASSERT_TRUE(chosen.has_value()) << "the panel never answered";
    EXPECT_EQ(*chosen, std::nullopt);
}

} // namespace
