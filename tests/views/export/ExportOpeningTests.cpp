/*
 * Opens the export sheet once for each export mode and checks that it starts in the mode saved as
 * the default in preferences. The check runs just after opening and again after the first load, so
 * the load does not reset the mode.
 */
#include "app/AppEnvironment.h"
#include "app/AppPreferences.h"
#include "export/view/ExportPresenter.h"
#include "support/FakeEnvironmentServices.h"
#include "support/TestCalendars.h"

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

TEST(ExportOpening, TheSheetOpensOnTheModeChosenInSettings) {
    // The fake clock fixes now, so the sheet's period is one known Berlin day.
    auto clock = std::make_shared<test::FakeCaptureClock>(
        test::instantAt("2026-05-04T09:00:00", "Europe/Berlin"));
    test::FakeEnvironmentServices fakes{clock};
    const std::unique_ptr<AppEnvironment> environment = test::testEnvironment(fakes.services());
    QWidget window;
    const LocalDay day = test::calendarIn("Europe/Berlin").day(clock->now());
    for (const ExportMode mode : {ExportMode::summarized, ExportMode::detailed}) {
        // The preference is set before opening, because the sheet reads it when it opens.
        environment->preferences().setDefaultExportMode(mode);
        QPointer<ExportSheet> sheet =
            openExportSheet(&window, environment->store(), environment->preferences(), nullptr,
                            ExportOpening{day, day, {}, {}});
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->model().mode(), mode);
        // Its first load ends before the sheet goes.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sheet->model().billingSettings().currency.has_value(); }));
        EXPECT_EQ(sheet->model().mode(), mode);
        sheet->close();
        // Deleting rather than only closing ends this sheet before the next pass opens a new one
        // over the same stores.
        delete sheet.data();
    }
}

} // namespace
} // namespace marrowby
