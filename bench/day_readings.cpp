/*
 * Times the day-reading engine over one synthetic month built by BusyMonth, which holds segments,
 * reviews, reviewed items, rules, billing settings and weekly export snapshots. The month is built
 * on the first call of busyMonth and then shared read-only by both benchmarks.
 * BM_ReadMonthIntoReadingsAndTotals runs the full reading, combines each day's lines, and hashes
 * the result into a digest that must equal kExpectedDigest. BM_ReadMonthForReadinessOnly strips
 * billing and exports from a copy, computes a reference reading once outside the timed loop, and
 * fails unless every timed reading equals it.
 */
#include "BenchData.h"
#include "BenchDigest.h"
#include "BenchGoal.h"
#include "billing/BillingCurrency.h"
#include "domain/ReviewedWorkItem.h"
#include "review/engine/DayReading.h"
#include "review/engine/MultiDayReadings.h"

#include <benchmark/benchmark.h>

using namespace marrowby;
using namespace marrowby::bench;

namespace {

// Each index into inputs.days must stay below this count. The export loop further down touches
// only the first 28 days.
constexpr int kDays = 31;
// 31 days of 2,000 segments each gives 62,000 segments in the month.
constexpr int kSegmentsPerDay = 2'000;
constexpr int kReviewedItemsPerDay = 100;
constexpr int kApplications = 30;
constexpr int kRules = 60;
constexpr int kClients = 8;
constexpr int kProjectsPerClient = 3;
// This digest is tied to every value built below. Changing a constant, the seed or the order of
// pick calls changes the month, and this digest must then be updated with it.
constexpr const char* kExpectedDigest = "d548eb0ad60ea6aa";

// A month of busy days (March 2026 in Berlin, across the change to summer time): thousands of
// short segments a day, a hundred reviewed items a day, rules, rates, roundings and a few
// exports. Built once, with a fixed seed, so every run reads the same month.
struct BusyMonth {
    CalendarContext calendar{QTimeZone(QByteArrayLiteral("Europe/Berlin"))};
    DayReadingInputs inputs;

    // Every value comes from one seeded pick sequence, consumed in a fixed order. Moving, adding
    // or removing a pick call shifts every later value and changes the digest.
    BusyMonth() {
        SeededPick pick(20260301);

        for (int c = 0; c < kClients; ++c) {
            const QUuid clientID = numberedID(0xC, c);
            inputs.clients.append(
                Client{clientID, QStringLiteral("Client %1").arg(c), false, std::nullopt});
            // Of clients 0 to 7, clients 2 and 5 get no billing defaults. Of the rest, the odd
            // ones round up to the next six minutes, and client c's rate is 80 + 10c, so client 4
            // bills at 120.
            if (c % 3 != 2)
                inputs.clientBilling.insert(
                    clientID,
                    ClientBillingDefaults{Decimal(80 + 10 * c),
                                          c % 2 ? std::optional(RoundingPolicy::upToNextSixMinutes)
                                                : std::nullopt});
            for (int p = 0; p < kProjectsPerClient; ++p) {
                // Project IDs use c * 10 + p, so client 3's projects are numbered 30, 31 and 32.
                // The review and rule code below rebuilds the same numbers from a client index.
                const QUuid projectID = numberedID(0xA, c * 10 + p);
                inputs.projects.append(Project{projectID, clientID,
                                               QStringLiteral("Project %1.%2").arg(c).arg(p),
                                               p != 2, false});
                // Project 1 of each client overrides both the client's rate and its rounding.
                if (p == 1)
                    inputs.projectBilling.insert(
                        projectID, ProjectBillingOverrides{*Decimal::fromPlainText(u"87.50"),
                                                           RoundingPolicy::nearestFifteenMinutes});
            }
        }
        inputs.billingSettings = {BillingCurrency::fromText(u"EUR"),
                                  RoundingPolicy::nearestSixMinutes};

        const QStringList applications = numberedApplications(kApplications);
        const QStringList titles{QStringLiteral("Quarterly report"), QStringLiteral("Inbox"),
                                 QStringLiteral("Design review"), QStringLiteral("Budget"),
                                 QStringLiteral("Release plan")};
        // Each rule's project is drawn from the rule's own client (client * 10 + index), so a rule
        // never pairs a client with another client's project. Rules 0, 3, 6 and so on, 20 of the
        // 60, also match a window title.
        for (int r = 0; r < kRules; ++r) {
            const int client = pick(kClients);
            const std::optional<QString> title =
                r % 3 == 0 ? std::optional(titles[pick(int(titles.size()))]) : std::nullopt;
            inputs.attributionRules.append(AttributionRule{
                numberedID(0xB, r), true, pick(20),
                *RuleMatch::make(applications[pick(kApplications)], std::nullopt, title),
                numberedID(0xC, client), numberedID(0xA, client * 10 + pick(kProjectsPerClient)),
                std::nullopt});
        }
        // None of the five titles used for segments is "Private".
        inputs.exclusionRules.append(
            ExclusionRule{numberedID(0xE, 0), true, 0,
                          *RuleMatch::make(std::nullopt, std::nullopt, QStringLiteral("Private"))});

        // The day list is built through the calendar, so each LocalDay carries its own start and
        // zone rather than a fixed 24-hour step.
        const LocalDay first = calendar.dayOfDate(QDate(2026, 3, 1));
        const LocalDay last = calendar.dayOfDate(QDate(2026, 3, kDays));
        inputs.days = localDaysBetween(first, last, calendar);

        qint64 segmentNumber = 0;
        qint64 itemNumber = 0;
        for (const LocalDay& day : std::as_const(inputs.days)) {
            // Segments end to end from 07:00, mostly work, now and then idle or a gap.
            Instant cursor = day.start + 7 * 3600.0;
            QList<ActivitySegment> daySegments;
            for (int s = 0; s < kSegmentsPerDay; ++s) {
                ActivitySegment segment;
                segment.id = numberedID(0x5E6, segmentNumber++);
                segment.start = cursor;
                // A segment lasts 4 seconds plus pick(30) seconds plus pick(1000) thousandths, so
                // its ends are rarely whole seconds.
                segment.end = cursor + double(4 + pick(30)) + pick(1000) / 1000.0;
                // Every segment records the offset 3600, including those on days after the change
                // to summer time.
                segment.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600};
                const int roll = pick(100);
                // The same roll both chooses idle or gap in makeIdleOrGap and, for work segments,
                // splits the applications: below 70 the pick is among the first five, which
                // concentrates most work in a few applications.
                if (!makeIdleOrGap(segment, roll)) {
                    const int a = roll < 70 ? pick(5) : pick(kApplications);
                    segment.application = ApplicationIdentity{applications[a], applications[a]};
                    segment.context = FocusedContext::windowTitle(titles[pick(int(titles.size()))]);
                    segment.evidence = ContextEvidence::applicationAndWindow;
                }
                daySegments.append(segment);
                // The next segment starts where this one ends, so segments within a day never
                // overlap and never leave a gap unless makeIdleOrGap makes one.
                cursor = segment.end;
            }
            // Segments 0, 13, 26 and so on up to 1989 get a review, 154 a day. Segment s goes to
            // client s % 8 and that client's project 0, so segment 26 goes to client 2, project
            // 20.
            for (int s = 0; s < kSegmentsPerDay; s += 13)
                inputs.reviews.insert(
                    daySegments[s].id,
                    SegmentReview{AttributionAssignment{numberedID(0xC, s % kClients),
                                                        numberedID(0xA, (s % kClients) * 10), true},
                                  false, true});
            // Reviewed items over whole segments spread through the day.
            for (int i = 0; i < kReviewedItemsPerDay; ++i)
                inputs.reviewedItems.append(reviewedItemOver(
                    daySegments, i, kReviewedItemsPerDay, numberedID(0x17E, itemNumber++), day,
                    pick, kClients, kProjectsPerClient,
                    i % 9 ? ReviewedItemDisposition::included : ReviewedItemDisposition::ignored,
                    calendar));
            // The day's segments are appended only after reviews and items have indexed into
            // daySegments by position.
            inputs.segments.append(daySegments);
        }

        // An export of each week, newest first.
        for (int week = 3; week >= 0; --week) {
            // Week w covers day indexes 7w to 7w + 6, so the four snapshots cover days 0 to 27,
            // and days 28 to 30 have no export.
            ExportSnapshot snapshot;
            snapshot.id = numberedID(0x5A, week);
            for (int d = week * 7; d < std::min(kDays, week * 7 + 7); ++d) {
                const LocalDay& day = inputs.days[d];
                snapshot.days.append(
                    ExportDayRevision{day.id(), day.start, day.timeZoneIdentifier, QString()});
            }
            inputs.exportSnapshots.append(snapshot);
        }
    }
};

// A function-local static is built once, on the first call, so the cost of building the month
// stays out of every timed loop.
const BusyMonth& busyMonth() {
    static const BusyMonth month;
    return month;
}

// The records screen's read of a month: every day's reading, then each day's totals, all
// clients together and for one client.
void BM_ReadMonthIntoReadingsAndTotals(benchmark::State& state) {
    // Client 1 is used for the per-client totals, and it has billing defaults because 1 % 3 is not
    // 2.
    const BusyMonth& month = busyMonth();
    const QUuid client = numberedID(0xC, 1);
    qsizetype readings = 0, lines = 0;
    DayReadingResult result;
    CpuPerIteration cpu;
    for (auto _ : state) {
        // The result is kept from the last iteration, because the digest and counters after the
        // loop read it.
        result = dayReading(month.inputs, month.calendar);
        Decimal billed;
        for (const ReviewedDayReading& reading : result.readings) {
            // Each reading is combined twice: once across all clients, adding up billed seconds so
            // the sum is used, and once for client 1 alone.
            billed += combineDayLines(reading, std::nullopt, std::nullopt).billedSeconds;
            benchmark::DoNotOptimize(combineDayLines(reading, client, std::nullopt));
        }
        readings = result.readings.size();
        lines = 0;
        for (const ReviewedDayReading& reading : result.readings)
            lines += reading.lines.size();
        benchmark::DoNotOptimize(billed);
    }
    cpu.within(state, "records: read a busy month into readings and totals: CPU time", 0.5);
    state.counters["readings"] = double(readings);
    state.counters["lines"] = double(lines);
    // Whatever makes the reading faster, it must read the same.
    Digest digest;
    // Days without a snapshot give value()'s default, so the digest also records which days have
    // no export.
    digest << result.readings;
    for (const ReviewedDayReading& reading : std::as_const(result.readings))
        digest << result.latestExportByDay.value(reading.day.id()).id;
    state.SetLabel(digest.text().toStdString());
    Goals::all().identical("records: a busy month's readings: digest", digest.text().toStdString(),
                           kExpectedDigest);
    // The digest is checked twice: the goal records it, and SkipWithError marks the run as failed
    // in the benchmark output.
    if (digest.text() != QLatin1String(kExpectedDigest))
        state.SkipWithError("the month read differently");
}
BENCHMARK(BM_ReadMonthIntoReadingsAndTotals)->Unit(benchmark::kMillisecond)->Repetitions(9);

// The review badge's read of the same month: no billing store (so no exports) and, with the
// argument 1, revisions only where compared, which without approvals is nowhere (0 computes
// every day's, for comparison). It must read exactly as the full read of those inputs,
// revisions aside.
void BM_ReadMonthForReadinessOnly(benchmark::State& state) {
    const BusyMonth& month = busyMonth();
    // The copy leaves the shared month untouched, so the other benchmark still reads the full
    // inputs.
    DayReadingInputs inputs = month.inputs;
    inputs.exportSnapshots.clear();
    inputs.billingSettings = {};
    inputs.clientBilling.clear();
    inputs.projectBilling.clear();
    // The reference reading is built from the same stripped inputs with their default revision
    // setting, before the timed loop.
    DayReadingResult expected = dayReading(inputs, month.calendar);
    // With argument 1, the reference's revisions are blanked so it can match a reading that
    // computes none.
    if (state.range(0) == 1) {
        for (ReviewedDayReading& reading : expected.readings)
            reading.revision = {};
        inputs.revisions = DayRevisionNeed::comparedDaysOnly;
    }
    int unresolved = 0;
    DayReadingResult result;
    CpuPerIteration cpu;
    for (auto _ : state) {
        result = dayReading(inputs, month.calendar);
        unresolved = 0;
        for (const ReviewedDayReading& reading : std::as_const(result.readings))
            unresolved += !reading.isReady && !reading.lines.isEmpty();
        benchmark::DoNotOptimize(unresolved);
    }
    cpu.within(state,
               state.range(0) == 1 ? "review badge: readiness of a busy month: CPU time"
                                   : "review badge: readiness with every revision: CPU time",
               0.5);
    Goals::all().identical(state.range(0) == 1
                               ? "review badge: reads as the full read"
                               : "review badge, every revision: reads as the full read",
                           result == expected ? "same" : "different", "same");
    state.counters["unresolved"] = double(unresolved);
    // Equality covers the whole result, not only the readiness flags counted above.
    if (!(result == expected))
        state.SkipWithError("the month read differently");
}
BENCHMARK(BM_ReadMonthForReadinessOnly)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9);

} // namespace

// The same runBenchmarks entry point serves both benchmark programs.
int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
