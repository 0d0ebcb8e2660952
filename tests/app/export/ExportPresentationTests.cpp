/*
 * Checks the pure presentation helpers of export: turning preview layouts into timesheet cells and
 * back, building preview columns from a plan, deciding which field toggles the format fixes or
 * pricing turns off, and choosing the alert for each export failure. Each test calls the helpers
 * with literal inputs and compares whole values, so any change to a title, message or order of
 * cells fails here.
 */
#include "export/model/ExportFailureAlert.h"
#include "export/model/ExportFieldToggle.h"
#include "export/model/ExportPreviewColumnSet.h"

#include <gtest/gtest.h>

using namespace marrowby;

namespace {
using C = TimesheetCell;
}

// Each layout in the loop must come back unchanged from its own cells, so exportPreviewColumnSet
// undoes exportPreviewCells for these layouts; the two explicit lists then pin the exact cell
// order of two more layouts.
TEST(ExportPreviewColumnSet, EveryLayoutRoundTripsThroughItsCells) {
    for (ExportPreviewColumnSet set :
         {ExportPreviewColumnSet::dateAccountDescriptionRates,
          ExportPreviewColumnSet::dateAccountRatesOnly, ExportPreviewColumnSet::dateOnly,
          ExportPreviewColumnSet::accountDescriptionOnly, ExportPreviewColumnSet::ratesOnly,
          ExportPreviewColumnSet::durationOnly}) {
        EXPECT_EQ(exportPreviewColumnSet(exportPreviewCells(set)), set);
    }
    EXPECT_EQ(exportPreviewCells(ExportPreviewColumnSet::dateDescriptionRatesOnly),
              (QList<C>{C::date, C::description, C::duration, C::rate, C::amount}));
    EXPECT_EQ(exportPreviewCells(ExportPreviewColumnSet::accountOnly),
              (QList<C>{C::account, C::duration}));
    // The order of the given cells does not matter.
    EXPECT_EQ(exportPreviewColumnSet({C::amount, C::duration, C::rate, C::date}),
              ExportPreviewColumnSet::dateRatesOnly);
}

// A cell list that matches no layout gives nullopt: an empty list, date and description without
// duration, duration and rate with no leading field, a repeated duration, and a project cell
// beside duration.
TEST(ExportPreviewColumnSet, PlansWithoutALayoutHaveNone) {
    EXPECT_EQ(exportPreviewColumnSet({}), std::nullopt);
    EXPECT_EQ(exportPreviewColumnSet({C::date, C::description}), std::nullopt);
    EXPECT_EQ(exportPreviewColumnSet({C::duration, C::rate}), std::nullopt);
    EXPECT_EQ(exportPreviewColumnSet({C::duration, C::duration}), std::nullopt);
    EXPECT_EQ(exportPreviewColumnSet({C::project, C::duration}), std::nullopt);
}

TEST(ExportPreviewColumnSet, ColumnsTakeThePlansTitlesOrTheDefaults) {
    const QList<TimesheetColumn> plan{
        {C::account, QStringLiteral("Project"), 0, TimesheetAlign::left, false},
        {C::duration, QStringLiteral("Duration"), 60, TimesheetAlign::right, true}};
    const QList<ExportPreviewColumn> columns =
        exportPreviewColumns(ExportPreviewColumnSet::accountOnly, plan);
    ASSERT_EQ(columns.size(), 2);
    // The plan gives the title and alignment for each cell. With a plan width of 0, account still
    // gets a minimum of 80 and an ideal of 220, while duration's 60 carries through as its
    // minimum.
    EXPECT_EQ(columns[0], (ExportPreviewColumn{C::account, QStringLiteral("Project"),
                                               TimesheetAlign::left, true}));
    EXPECT_EQ(columns[0].minimumWidth(), 80);
    EXPECT_EQ(columns[0].idealWidth(), 220);
    EXPECT_EQ(columns[1].align, TimesheetAlign::right);
    EXPECT_EQ(columns[1].minimumWidth(), 60);

    // A layout column the plan lacks gets its default title, left-aligned and fixed.
    const QList<ExportPreviewColumn> rates =
        exportPreviewColumns(ExportPreviewColumnSet::ratesOnly, plan);
    // Index 1 of the ratesOnly layout is the rate cell, which the plan does not contain.
    EXPECT_EQ(rates[1],
              (ExportPreviewColumn{C::rate, QStringLiteral("Rate"), TimesheetAlign::left, false}));
    // Without a layout the plan's own columns are shown; an empty plan shows none.
    EXPECT_EQ(exportPreviewColumns(std::nullopt, plan).size(), 2);
    EXPECT_TRUE(exportPreviewColumns(std::nullopt, {}).isEmpty());
}

// Duration's help is the format's sentence and description has none. The loop then checks every
// toggle against the rule below.
TEST(ExportFieldToggle, FormatSetTogglesAreDisabledWithTheirReason) {
    EXPECT_EQ(exportFieldToggleHelp(ExportFieldToggle::duration),
              QStringLiteral("Set by the format: every row carries its duration"));
    EXPECT_EQ(exportFieldToggleHelp(ExportFieldToggle::description), QString());
    for (ExportFieldToggle toggle : allCases<ExportFieldToggle>()) {
        const bool setByFormat = exportFieldToggleReason(toggle).has_value();
        const bool priced =
            toggle == ExportFieldToggle::rate || toggle == ExportFieldToggle::amount;
        // With the second argument true, only a format reason disables a toggle; with it false,
        // rate and amount are disabled as well.
        EXPECT_EQ(exportFieldToggleEnabled(toggle, true), !setByFormat) << rawValue(toggle).data();
        EXPECT_EQ(exportFieldToggleEnabled(toggle, false), !setByFormat && !priced);
    }
    // Rate and amount share one flag.
    const ExportFieldSet off = exportFieldsWithToggle(ExportFieldSet{.includesRateAndAmount = true},
                                                      ExportFieldToggle::rate, false);
    // Turning rate off clears includesRateAndAmount, so amount reads false too.
    EXPECT_FALSE(exportFieldToggleValue(ExportFieldToggle::amount, off));
    EXPECT_EQ(fromRawValue<ExportFieldToggle>(u"amount"), ExportFieldToggle::amount);
    // Raw values match exactly: "Amount" with a capital letter is not a toggle.
    EXPECT_EQ(fromRawValue<ExportFieldToggle>(u"Amount"), std::nullopt);
}

// Only cancellation has false as its last field; both failures that come after the user's work
// have true. The detail string "x" given to each factory never shows up in the alert.
TEST(ExportFailureAlert, EachFailureHasItsTitleMessageAndButtons) {
    EXPECT_EQ(exportFailureAlert(ExportFailure::cancelled()),
              (ExportFailureAlert{QStringLiteral("Export canceled"),
                                  QStringLiteral("Nothing was written, and no record was created."),
                                  false}));
    EXPECT_EQ(
        exportFailureAlert(ExportFailure::deliveryNotProduced(QStringLiteral("x"))),
        (ExportFailureAlert{
            QStringLiteral("The export could not be saved"),
            QStringLiteral("Your reviewed work and export choices are still available."), true}));
    EXPECT_EQ(exportFailureAlert(ExportFailure::deliveredButNotRecorded(QStringLiteral("x"))),
              (ExportFailureAlert{QStringLiteral("The export was not recorded"),
                                  QStringLiteral("The file was produced, but the export could "
                                                 "not be recorded on this computer."),
                                  true}));
}
