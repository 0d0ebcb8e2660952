#include "export/view/FileDialogSaveLocation.h"
#include "support/FileDialogDriving.h"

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
    auto result = std::make_shared<std::optional<std::optional<QString>>>();
    auto runner = [](auto task, auto result) -> QCoro::Task<> { result->emplace(co_await *task); };
    runner(task, result);
    (void)QTest::qWaitFor([&] { return result->has_value(); }, timeout);
    return *result;
}

enum class Answer { save, cancel, windowClose };

struct AnswerCase {
    const char* name;
    Answer answer;
};

// The desktop save panel over Qt's own file dialog, shown for a window as the export sheet
// shows it.
class FileDialogSaveLocationTest : public ::testing::TestWithParam<AnswerCase> {
protected:
    QTemporaryDir folder;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    FileDialogSaveLocation location{window.get()};

    static void SetUpTestSuite() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    void SetUp() override { window->show(); }

    // Opens the panel, answers it and returns what the panel's task gave, with the dialog it
    // showed (deleted once the answer was taken).
    std::optional<std::optional<QString>> choose(Answer answer, const QString& path,
                                                 QPointer<QFileDialog>& shown) {
        auto task = std::make_shared<QCoro::Task<std::optional<QString>>>(
            location.chooseSaveLocation(QStringLiteral("Marrowby.csv")));
        shown = FileDialogDriver::openDialog();
        EXPECT_NE(shown, nullptr) << "no file dialog opened";
        if (!shown)
            return std::nullopt;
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
            shown->close();
            break;
        }
        return resultWithin(task);
    }
};

TEST_P(FileDialogSaveLocationTest, EveryAnswerEndsThePanelAndTheNextOneStillSaves) {
    const QString first = folder.filePath(QStringLiteral("first.csv"));
    QPointer<QFileDialog> shown;
    const std::optional<std::optional<QString>> chosen = choose(GetParam().answer, first, shown);
    ASSERT_TRUE(chosen.has_value()) << "the panel never answered";
    if (GetParam().answer == Answer::save)
        EXPECT_EQ(*chosen, std::optional<QString>(first));
    else
        EXPECT_EQ(*chosen, std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "the dialog outlived its answer";

    const QString second = folder.filePath(QStringLiteral("second.csv"));
    EXPECT_EQ(choose(Answer::save, second, shown),
              std::optional<std::optional<QString>>(std::optional<QString>(second)))
        << "the next panel did not save";
}

INSTANTIATE_TEST_SUITE_P(Answers, FileDialogSaveLocationTest,
                         ::testing::Values(AnswerCase{"Save", Answer::save},
                                           AnswerCase{"Cancel", Answer::cancel},
                                           AnswerCase{"WindowClose", Answer::windowClose}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDialogSaveLocationTest, AWindowClosedUnderTheOpenPanelEndsItWithoutAnAnswer) {
    auto task = std::make_shared<QCoro::Task<std::optional<QString>>>(
        location.chooseSaveLocation(QStringLiteral("Marrowby.csv")));
    ASSERT_NE(FileDialogDriver::openDialog(), nullptr);
    window.reset();
    const std::optional<std::optional<QString>> chosen = resultWithin(task);
    ASSERT_TRUE(chosen.has_value()) << "the panel never answered";
    EXPECT_EQ(*chosen, std::nullopt);
}

} // namespace
