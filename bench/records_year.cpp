#include "BenchData.h"
#include "BenchDigest.h"
#include "BenchGoal.h"
#include "billing/BillingCurrency.h"
#include "records/model/RecordsModel.h"
#include "review/engine/DayReading.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace marrowby;
using namespace marrowby::bench;
using marrowby::test::awaitTask;

namespace {

constexpr int kSegmentsPerDay = 2'000;
constexpr int kReviewedItemsPerDay = 40;
constexpr int kApplications = 30;
constexpr int kRules = 60;
constexpr int kClients = 8;
constexpr int kProjectsPerClient = 3;

// Whatever makes the load faster, it must read the same segments, readings and days.
constexpr const char* kExpectedSegmentsDigest = "8dce43a31749ee92";
constexpr const char* kExpectedReadingsDigest = "0f3b8450ac701989";
constexpr const char* kExpectedDaysDigest = "73e080efb990a8b7";

void checkDigest(benchmark::State& state, const Digest& digest, const char* expected) {
    state.SetLabel(digest.text().toStdString());
    const char* what = expected == kExpectedSegmentsDigest   ? "records: a year's segments: digest"
                       : expected == kExpectedReadingsDigest ? "records: a year's readings: digest"
                                                             : "records: a year's days: digest";
    Goals::all().identical(what, digest.text().toStdString(), expected);
    if (digest.text() != QLatin1String(expected))
        state.SkipWithError(("the year read differently: " + digest.text()).toStdString().c_str());
}

// The listed days as the screen shows them: state, totals, revision, clients and exports.
void digestDays(Digest& digest, const QList<RecordsDay>& days) {
    for (const RecordsDay& day : days) {
        digest << day.id() << qint64(day.state) << day.totals.billedSeconds << day.totals.amount
               << day.currencyCode << day.isReady << day.revision.value << day.lastExportedAt
               << day.clientNames << qint64(day.accountTotals.size())
               << qint64(day.exportHistory.size());
        for (const RecordsAccountTotal& total : day.accountTotals)
            digest << total.billedSeconds << total.amount;
        for (const RecordsExportEntry& entry : day.exportHistory)
            digest << entry.snapshotID << entry.exportedAt;
    }
}

// A clock fixed on 31 December 2025, so "This Year" is all of 2025.
class EndOfYear final : public TimeSource {
public:
    Instant now() const override {
        return Instant::fromDateTime(QDateTime(QDate(2025, 12, 31), QTime(18, 0),
                                               QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
    }
};

CalendarContext berlin() {
    return CalendarContext(QTimeZone(QByteArrayLiteral("Europe/Berlin")),
                           QLocale(QLocale::English, QLocale::UnitedStates));
}

// A year of busy days in a store: 2,000 segments a day end to end from 07:00, rules,
// rates, reviewed work on most days, approvals and a monthly export. Built once.
struct BusyYear {
    std::shared_ptr<StoreContainer> container;
    std::shared_ptr<PersistentActivitySegmentRepository> segments;
    std::shared_ptr<PersistentReviewStore> review;

    BusyYear() {
        // In memory: seeding a year on disk spends its time in the file system's syncs, and the
        // load's reads are the same either way once the file is in the page cache.
        container = StoreContainer::openInMemory();
        segments = std::make_shared<PersistentActivitySegmentRepository>(container);
        review = std::make_shared<PersistentReviewStore>(container);
        const CalendarContext calendar = berlin();
        SeededPick pick(20250101);

        awaitTask(review->saveBillingSettings(
            BillingSettings{BillingCurrency::fromText(u"EUR"), RoundingPolicy::nearestSixMinutes}));
        for (int c = 0; c < kClients; ++c) {
            const QUuid clientID = numberedID(0xC, c);
            awaitTask(review->saveClient(
                Client{clientID, QStringLiteral("Client %1").arg(c), false, std::nullopt}));
            if (c % 3 != 2)
                awaitTask(review->saveClientBilling(
                    ClientBillingDefaults{Decimal(80 + 10 * c), std::nullopt}, clientID));
            for (int p = 0; p < kProjectsPerClient; ++p)
                awaitTask(review->saveProject(Project{numberedID(0xA, c * 10 + p), clientID,
                                                      QStringLiteral("Project %1.%2").arg(c).arg(p),
                                                      p != 2, false}));
        }
        const QStringList applications = numberedApplications(kApplications);
        for (int r = 0; r < kRules; ++r) {
            const int client = pick(kClients);
            awaitTask(review->saveAttributionRule(AttributionRule{
                numberedID(0xB, r), true, pick(20),
                *RuleMatch::make(applications[pick(kApplications)], std::nullopt, std::nullopt),
                numberedID(0xC, client), numberedID(0xA, client * 10 + pick(kProjectsPerClient)),
                std::nullopt}));
        }

        const QList<LocalDay> days = localDays(calendar.dayOfDate(QDate(2025, 1, 1)),
                                               calendar.dayOfDate(QDate(2025, 12, 31)), calendar);
        qint64 segmentNumber = 0;
        qint64 itemNumber = 0;
        QList<ExportDayRevision> monthDays;
        for (int d = 0; d < days.size(); ++d) {
            const LocalDay& day = days[d];
            Instant cursor = day.start + 7 * 3600.0;
            QList<ActivitySegment> daySegments;
            daySegments.reserve(kSegmentsPerDay);
            for (int s = 0; s < kSegmentsPerDay; ++s) {
                ActivitySegment segment;
                segment.id = numberedID(0x5E6, segmentNumber++);
                segment.start = cursor;
                segment.end = cursor + double(4 + pick(30));
                segment.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600};
                const int roll = pick(100);
                if (!makeIdleOrGap(segment, roll)) {
                    const int a = roll < 70 ? pick(5) : pick(kApplications);
                    segment.application = ApplicationIdentity{applications[a], applications[a]};
                    segment.context =
                        FocusedContext::windowTitle(QStringLiteral("Document %1").arg(pick(9)));
                    segment.evidence = ContextEvidence::applicationAndWindow;
                }
                daySegments.append(segment);
                cursor = segment.end;
            }
            for (int i = 0; i < daySegments.size(); i += 500)
                awaitTask(segments->saveSegments(daySegments.mid(i, 500)));
            if (d % 7 == 6)
                continue; // a day left unreviewed each week
            ReviewedLayerMutation mutation;
            for (int i = 0; i < kReviewedItemsPerDay; ++i)
                mutation.upserts.append(reviewedItemOver(
                    daySegments, i, kReviewedItemsPerDay, numberedID(0x17E, itemNumber++), day,
                    pick, kClients, kProjectsPerClient, ReviewedItemDisposition::included,
                    calendar));
            mutation.approval = ReviewedDayApproval{day, ReviewedDayRevision{QStringLiteral("r")},
                                                    day.start + 20 * 3600.0};
            awaitTask(review->applyReviewedLayerMutation(mutation));
            monthDays.append(ExportDayRevision{day.id(), day.start, day.timeZoneIdentifier,
                                               QStringLiteral("r")});
            if (calendar.date(day.start).day() == 28) {
                ExportSnapshot snapshot;
                snapshot.id = numberedID(0x5A, quint64(d));
                snapshot.createdAt = day.start + 22 * 3600.0;
                snapshot.rangeStart =
                    calendar.dayOfDate(QDate(2025, calendar.date(day.start).month(), 1));
                snapshot.rangeEnd = day;
                snapshot.days = monthDays;
                awaitTask(review->recordExportSnapshot(snapshot));
                monthDays.clear();
            }
        }
    }

    static QList<LocalDay> localDays(LocalDay first, LocalDay last,
                                     const CalendarContext& calendar) {
        QList<LocalDay> days;
        for (LocalDay day = first; !(last < day); day = calendar.nextDay(day))
            days.append(day);
        return days;
    }

    RecordsStores stores() const { return {segments, review, review, review, review, review}; }
};

// Made on first use and taken down before the application object, whose event loop the
// stores' last tasks need.
std::unique_ptr<BusyYear>& busyYearSlot() {
    static std::unique_ptr<BusyYear> year;
    return year;
}

BusyYear& busyYear() {
    if (!busyYearSlot())
        busyYearSlot() = std::make_unique<BusyYear>();
    return *busyYearSlot();
}

// The records screen choosing "This Year": every store read, the readings of 365 busy days and
// the first application of the filters. The store works on its own thread: wall-clock time.
void loadAYearOfRecords(benchmark::State& state) {
    BusyYear& year = busyYear();
    QList<RecordsDay> listed;
    CpuPerIteration cpu;
    for (auto _ : state) {
        RecordsModel model(berlin(), std::make_shared<EndOfYear>());
        model.setStores(year.stores());
        awaitTask(model.showThisYear());
        listed = model.days();
        if (model.problemMessage())
            state.SkipWithError(model.problemMessage()->toStdString().c_str());
    }
    cpu.within(state, "records: load \"This Year\" of a busy year: CPU time", 2.0);
    state.counters["days"] = double(listed.size());
    Digest digest;
    digestDays(digest, listed);
    checkDigest(state, digest, kExpectedDaysDigest);
}

// One change of a filter on a loaded year: a client, a search, a sort and back, each followed
// by the filter step the screen runs. Reported per change.
void refilterAYearOfRecords(benchmark::State& state) {
    BusyYear& year = busyYear();
    RecordsModel model(berlin(), std::make_shared<EndOfYear>());
    model.setStores(year.stores());
    awaitTask(model.showThisYear());
    int step = 0;
    CpuPerIteration cpu;
    for (auto _ : state) {
        switch (step++ % 4) {
        case 0:
            model.setClientFilterID(numberedID(0xC, 1));
            break;
        case 1:
            model.setSearchText(QStringLiteral("client 1"));
            break;
        case 2:
            model.setSortOrder(
                recordsSortOrderAfterClick(model.sortOrder(), RecordsColumn::amount));
            break;
        case 3:
            model.setClientFilterID(std::nullopt);
            model.setSearchText({});
            model.setSortOrder(defaultRecordsSortOrder());
            break;
        }
        model.applyFilters();
        benchmark::DoNotOptimize(model.days().size());
    }
    cpu.within(state, "records: one filter change on a loaded year: CPU time", 0.1);
    state.counters["days"] = double(model.days().size());
}

// The parts of a load, to see where its time goes: the year's segments from the store, and the
// pure readings of the year from inputs already read.
void readTheSegmentsOfAYear(benchmark::State& state) {
    BusyYear& year = busyYear();
    const CalendarContext calendar = berlin();
    const DateInterval interval{calendar.dayOfDate(QDate(2025, 1, 1)).start,
                                calendar.dayOfDate(QDate(2026, 1, 1)).start};
    QList<ActivitySegment> segments;
    for (auto _ : state)
        segments = awaitTask(year.segments->segments(interval));
    state.counters["segments"] = double(segments.size());
    Digest digest;
    digest << segments;
    checkDigest(state, digest, kExpectedSegmentsDigest);
}

void readingsOfAYearFromMemory(benchmark::State& state) {
    BusyYear& year = busyYear();
    const CalendarContext calendar = berlin();
    const DateInterval interval{calendar.dayOfDate(QDate(2025, 1, 1)).start,
                                calendar.dayOfDate(QDate(2026, 1, 1)).start};
    DayReadingInputs inputs;
    inputs.days = BusyYear::localDays(calendar.dayOfDate(QDate(2025, 1, 1)),
                                      calendar.dayOfDate(QDate(2025, 12, 31)), calendar);
    inputs.segments = awaitTask(year.segments->segments(interval));
    inputs.reviewedItems = awaitTask(year.review->reviewedItems(interval));
    inputs.clients = awaitTask(year.review->fetchClients());
    inputs.projects = awaitTask(year.review->fetchProjects());
    inputs.attributionRules = awaitTask(year.review->fetchAttributionRules());
    inputs.billingSettings = awaitTask(year.review->billingSettings());
    inputs.clientBilling = awaitTask(year.review->clientBilling());
    inputs.exportSnapshots = awaitTask(year.review->exportSnapshots(interval));
    DayReadingResult result;
    for (auto _ : state) {
        result = dayReading(inputs, calendar);
        benchmark::DoNotOptimize(result);
    }
    Digest digest;
    digest << result.readings;
    checkDigest(state, digest, kExpectedReadingsDigest);
}

} // namespace

BENCHMARK(readTheSegmentsOfAYear)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(readingsOfAYearFromMemory)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(loadAYearOfRecords)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(refilterAYearOfRecords)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    busyYear();
    const int result = runBenchmarks(argc, argv);
    busyYearSlot().reset();
    return result;
}
