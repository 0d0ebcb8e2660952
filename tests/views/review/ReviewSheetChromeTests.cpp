#include "app/review/ReviewModelFixture.h"

#include "review/model/ReviewWorkspace.h"
#include "review/view/ReviewSheetChrome.h"
#include "review/view/ReviewSheetPresenter.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace marrowby;
using namespace marrowby::reviewtest;

namespace {

class ReviewSheetChromeTest : public test::ReviewModelTest {
protected:
    ReviewWorkspace workspace{&model};
    QWidget window;

    ReviewSheetChromeTest() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// Every review sheet keeps its width and the height of its rows: the user cannot resize it (a
// window manager would draw a resize handle under its buttons), and "Cancel" stands apart from
// the confirming button with everything inside the sheet.
TEST_F(ReviewSheetChromeTest, EverySheetHasAFixedSizeAndItsButtonsApart) {
    ruleFor(kA, toP1);
    save({work(id(1), kA, 0, 600)});
    connectStores();
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ReviewSheetPresenter presenter(workspace, &window);
    select({subjectAt(0).id()});
    const struct {
        ReviewSheet sheet;
        int width;
    } cases[] = {
        {ReviewSheet::addMissingWork(model.missingWorkDraft()), 460},
        {ReviewSheet::split(subjectAt(0).id()), 460},
        {ReviewSheet::rulePreview(id(0x50), appMatch(kA)), 520},
    };
    for (const auto& c : cases) {
        const std::string name = c.sheet.identifier().toStdString();
        workspace.setSheet(c.sheet);
        auto* sheet = qobject_cast<ReviewSheetChrome*>(presenter.currentSheet());
        ASSERT_TRUE(sheet) << name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet)) << name;
        EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize()) << name;
        EXPECT_EQ(sheet->width(), c.width) << name;
        const QRect cancel = sheet->cancelButton()->geometry();
        const QRect save = sheet->saveButton()->geometry();
        EXPECT_GE(save.left() - cancel.right() - 1, 8)
            << name << ": Cancel touches " << sheet->saveButton()->text().toStdString();
        EXPECT_TRUE(sheet->rect().contains(save)) << name;
        EXPECT_LE(save.bottom(), sheet->height() - 8) << name;

        // A line that appears makes the sheet taller, still not resizable; one that goes, shorter.
        const int height = sheet->height();
        auto* line = new QLabel(QStringLiteral("A line of text that needs room of its own."));
        line->setWordWrap(true);
        sheet->lines()->addWidget(line);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->height() > height; }, 2000)) << name;
        EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize()) << name;
        EXPECT_EQ(sheet->width(), c.width) << name;
        line->hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->height() == height; }, 2000)) << name;

        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_EQ(workspace.sheet(), std::nullopt) << name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return presenter.currentSheet() == nullptr; }, 2000));
    }
}

} // namespace
