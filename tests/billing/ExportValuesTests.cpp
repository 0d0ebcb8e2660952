/*
 * Checks export values: how an ExportSnapshot tells whether a day was exported and whether it has
 * changed since, the exact raw texts of the export format, format kind and mode enums, and that
 * equality on ExportRequest, ExportLine and ExportDayInput reaches their fields. Decimals inside
 * these values compare and hash by numeric value.
 */
#include "billing/ExportDayInput.h"
#include "billing/ExportFormatKind.h"
#include "billing/ExportRequest.h"
#include "billing/ExportSnapshot.h"

#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// Builds a snapshot entry from a day id and a revision; the start instant 0 and the UTC zone are
// the same for every entry.
ExportDayRevision exportedDay(const char* dayID, const char* revision) {
    return ExportDayRevision{QString::fromLatin1(dayID), Instant(0), QStringLiteral("UTC"),
                             QString::fromLatin1(revision)};
}

Decimal decimal(const char* text) {
    return *Decimal::fromPlainText(QString::fromLatin1(text));
}

} // namespace

TEST(ExportSnapshot, EmptySnapshotCoversNoDay) {
    const ExportSnapshot snapshot;
    EXPECT_FALSE(snapshot.coversDay(QStringLiteral("UTC#0.0")));
    // An empty snapshot reports notCovered for any day, not a change.
    EXPECT_EQ(snapshot.dayExportStatus(QStringLiteral("UTC#0.0"), QStringLiteral("a")),
              ExportDayStatus::notCovered);
}

TEST(ExportSnapshot, DayStatusComparesTheFirstEntryWithTheCurrentRevision) {
    ExportSnapshot snapshot;
    // Two entries share one day id: the status reads only the first, so A is exported and B,
    // though listed, counts as changed.
    snapshot.days = {exportedDay("Europe/Berlin#0.0", "A"), exportedDay("Europe/Berlin#0.0", "B")};
    const QString day = QStringLiteral("Europe/Berlin#0.0");
    EXPECT_TRUE(snapshot.coversDay(day));
    EXPECT_EQ(snapshot.dayExportStatus(day, QStringLiteral("A")), ExportDayStatus::exported);
    EXPECT_EQ(snapshot.dayExportStatus(day, QStringLiteral("B")),
              ExportDayStatus::changedSinceExport);
    // A covered day with no current revision counts as changed.
    EXPECT_EQ(snapshot.dayExportStatus(day, std::nullopt), ExportDayStatus::changedSinceExport);
    // The zone is part of the day's identity.
    EXPECT_EQ(snapshot.dayExportStatus(QStringLiteral("Europe/Paris#0.0"), QStringLiteral("A")),
              ExportDayStatus::notCovered);
}

TEST(ExportValues, RawTextsMatchExactly) {
    EXPECT_EQ(fromRawValue<ExportFormat>(u"detailed-csv"), ExportFormat::detailedCSV);
    EXPECT_EQ(fromRawValue<ExportFormat>(u"Detailed-CSV"), std::nullopt);
    EXPECT_EQ(fromRawValue<ExportFormat>(u"pdf"), std::nullopt);
    EXPECT_EQ(rawValue(ExportFormat::timesheetPDF), QStringLiteral("timesheet-pdf"));
    EXPECT_EQ(rawValue(ExportFormat::copySummary), QStringLiteral("copy-summary"));
    // ExportFormatKind's raw texts are its camel-case case names, unlike the hyphenated raw texts
    // of ExportFormat.
    EXPECT_EQ(fromRawValue<ExportFormatKind>(u"copy-summary"), std::nullopt);
    EXPECT_EQ(fromRawValue<ExportFormatKind>(u"copySummary"), ExportFormatKind::copySummary);
    EXPECT_EQ(allCases<ExportMode>(), (std::vector{ExportMode::detailed, ExportMode::summarized}));
    EXPECT_EQ(rawValue(ExportMode::summarized), QStringLiteral("summarized"));
}

TEST(ExportValues, EqualityCoversEveryFieldAndDecimalsCompareByValue) {
    ExportRequest request;
    ExportRequest other = request;
    // Changing one nested field breaks equality.
    other.fields.includesRateAndAmount = true;
    EXPECT_NE(request, other);

    ExportLine ten;
    ten.amount = decimal("10");
    ExportLine tenPointZero = ten;
    tenPointZero.amount = decimal("10.00");
    // 10 and 10.00 are the same amount, so the lines are equal and hash equally.
    EXPECT_EQ(ten, tenPointZero);
    EXPECT_EQ(qHash(ten), qHash(tenPointZero));

    const CalendarContext calendar(QTimeZone("UTC"));
    const LocalDay day = calendar.day(Instant(0));
    // Builds inputs that differ only in one work item's description, to show equality reaches into
    // the reviewed items.
    const auto input = [&](const char* description) {
        return ExportDayInput{
            day,
            ReviewedDayRevision{QStringLiteral("r")},
            true,
            {ReviewedWorkItem(QUuid(), day, Instant(0), Instant(60), ReviewedItemOrigin::manual, {},
                              QString::fromLatin1(description), {},
                              ReviewedItemDisposition::included, calendar)},
            std::nullopt};
    };
    EXPECT_NE(input("Planning"), input("Review"));
    EXPECT_EQ(input("Planning"), input("Planning"));
}
