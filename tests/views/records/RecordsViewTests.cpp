#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "export/view/ExportSheet.h"
#include "records/model/RecordsModel.h"
#include "records/view/RecordsScreen.h"
#include "records/view/RecordsView.h"
#include "support/FakeEnvironmentServices.h"
#include "support/InMemoryPreferences.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// The Records destination over a hosted environment with an in-memory store.
class RecordsViewTest : public ::testing::Test {
protected:
    std::unique_ptr<AppEnvironment> environment = [] {
        AppEnvironment::Services services;
        services.openStore = [](bool) { return StoreContainer::openInMemory(); };
        services.preferences =
            std::make_shared<AppPreferences>(std::make_shared<test::InMemoryPreferences>());
        return test::testEnvironment(std::move(services));
    }();
    AppNavigation navigation;
    std::unique_ptr<RecordsView> view = std::make_unique<RecordsView>(
        environment->store(), environment->preferences(), environment->timeSource(), navigation);

    void TearDown() override {
        view.reset();
        QCoreApplication::processEvents();
    }

    // Opens the export sheet as the screen's Export… does.
    QPointer<ExportSheet> openSheet() {
        view->show();
        view->screen()->setExporting(true);
        return view->findChild<ExportSheet*>();
    }
};

} // namespace

TEST_F(RecordsViewTest, ClosingTheExportSheetEndsExportingAndTheViewLivesOn) {
    QPointer<ExportSheet> sheet = openSheet();
    ASSERT_TRUE(sheet);
    sheet->close();
    EXPECT_FALSE(view->screen()->isExporting());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
}

// The sheet is the view's child: destroyed with it, it must not call back into a view whose
// screen and model are already gone.
TEST_F(RecordsViewTest, TheViewClosedUnderAnOpenExportSheetTakesTheSheetWithIt) {
    QPointer<ExportSheet> sheet = openSheet();
    ASSERT_TRUE(sheet);
    view.reset();
    EXPECT_TRUE(sheet.isNull());
    QCoreApplication::processEvents();
}
