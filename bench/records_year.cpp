// Records on "This Year" over a busy year (730,000 segments): the load the screen runs, held
// against the floor of reading the same segments through SQLite's C interface in one pass,
// in processor time (every thread) and on the clock with the whole process on two processors,
// as on a two-processor laptop; first with nothing kept from an earlier load, then the visits
// after it, when capture has saved a segment or a day was reviewed meanwhile.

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
#include <dirent.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#endif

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

// The year's interval, 1 January 2025 to 1 January 2026 in Berlin.
DateInterval theYear() {
    const CalendarContext calendar = berlin();
    return DateInterval{calendar.dayOfDate(QDate(2025, 1, 1)).start,
                        calendar.dayOfDate(QDate(2026, 1, 1)).start};
}

// The floor: the year's segments read through SQLite's C interface in one pass, on a connection
// of its own set up as the store's are, each cell the day readings use (identifier, start, end,
// kind, gap reason, application, title and its kind, browser domain) taken as SQLite gives it,
// nothing made of them. Returns the processor time it took.
double readTheYearThroughSQLite(const QString& location, const DateInterval& interval) {
    const double before = processCpuSeconds();
    sqlite3* connection = nullptr;
    sqlite3_open_v2(location.toUtf8().constData(), &connection,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(connection, "PRAGMA cache_size = -512", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(
        connection,
        "SELECT s.\"id\", s.\"start\", s.\"end\", s.\"kindRaw\", "
        "s.\"gapReasonRaw\", s.\"bundleIdentifier\", s.\"applicationName\", "
        "s.\"contextKindRaw\", s.\"contextTitle\", d.\"host\" "
        "FROM \"ActivitySegmentEntity\" AS s "
        "LEFT JOIN \"SegmentBrowserDomainEntity\" AS d ON d.\"segmentID\" = s.\"id\" "
        "WHERE s.\"start\" < ?2 AND s.\"end\" > ?1 ORDER BY s.\"start\"",
        -1, &select, nullptr);
    sqlite3_bind_double(select, 1, interval.start.secondsSinceReferenceDate);
    sqlite3_bind_double(select, 2, interval.end.secondsSinceReferenceDate);
    qint64 rows = 0;
    qint64 bytes = 0;
    double seconds = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        ++rows;
        seconds += sqlite3_column_double(select, 2) - sqlite3_column_double(select, 1);
        for (int column : {0, 3, 4, 5, 6, 7, 8, 9}) {
            if (sqlite3_column_text(select, column))
                bytes += sqlite3_column_bytes(select, column);
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(connection);
    benchmark::DoNotOptimize(rows + bytes + qint64(seconds));
    return processCpuSeconds() - before;
}

// The least floor measured in this run: the loads are held against it.
double& floorSeconds() {
    static double seconds = 0;
    return seconds;
}

void floorReadOfAYear(benchmark::State& state) {
    BusyYear& year = busyYear();
    double best = 0;
    for (auto _ : state) {
        const double seconds = readTheYearThroughSQLite(year.container->location(), theYear());
        best = best > 0 ? std::min(best, seconds) : seconds;
    }
    floorSeconds() = floorSeconds() > 0 ? std::min(floorSeconds(), best) : best;
    state.counters["floor CPU s"] = floorSeconds();
}

// Every thread of this process on two processors (the first two it may run on) while it lives,
// as on a two-processor laptop: the store's threads, the engine's and the screen's then share
// them. Threads started meanwhile inherit it; all get the process's own processors back after.
class OnTwoProcessors {
public:
    OnTwoProcessors() {
        sched_getaffinity(0, sizeof m_own, &m_own);
        CPU_ZERO(&m_two);
        for (int cpu = 0, chosen = 0; cpu < CPU_SETSIZE && chosen < 2; ++cpu) {
            if (CPU_ISSET(cpu, &m_own)) {
                CPU_SET(cpu, &m_two);
                ++chosen;
            }
        }
        forEachThread([this](pid_t thread) { sched_setaffinity(thread, sizeof m_two, &m_two); });
    }
    ~OnTwoProcessors() {
        forEachThread([this](pid_t thread) { sched_setaffinity(thread, sizeof m_own, &m_own); });
    }
    OnTwoProcessors(const OnTwoProcessors&) = delete;
    OnTwoProcessors& operator=(const OnTwoProcessors&) = delete;

private:
    template <typename Apply> static void forEachThread(Apply apply) {
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks)
            return;
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.')
                apply(pid_t(std::atoi(entry->d_name)));
        }
        closedir(tasks);
    }

    cpu_set_t m_own;
    cpu_set_t m_two;
};

// Clock time per iteration of a benchmark's loop, the least of a run kept per goal.
class ClockPerIteration {
public:
    ClockPerIteration() : m_start(std::chrono::steady_clock::now()) {}
    void within(const benchmark::State& state, const std::string& what, double limitSeconds) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count() /
            double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        Goals::all().timeWithin(what, seconds, limitSeconds);
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

// The records screen choosing "This Year" for the first time: every store read, the readings of
// 365 busy days and the first application of the filters. Held against twice the floor in
// processor time, and, with `state.range(0)` set, on the clock with the process on two
// processors.
void loadAYearOfRecords(benchmark::State& state) {
    BusyYear& year = busyYear();
    const bool onTwo = state.range(0) != 0;
    std::optional<OnTwoProcessors> pinned;
    if (onTwo)
        pinned.emplace();
    QList<RecordsDay> listed;
    CpuPerIteration cpu;
    ClockPerIteration clock;
    for (auto _ : state) {
        RecordsModel model(berlin(), std::make_shared<EndOfYear>());
        model.setStores(year.stores());
        awaitTask(model.showThisYear());
        listed = model.days();
        if (model.problemMessage())
            state.SkipWithError(model.problemMessage()->toStdString().c_str());
    }
    if (onTwo) {
        clock.within(state, "records: load \"This Year\": clock, 2 processors", 1.0);
    } else {
        Goals::all().timeAgainstFloor("records: load \"This Year\" of a busy year: CPU time",
                                      cpu.seconds(state), floorSeconds(), 2.0);
    }
    state.counters["CPU s"] = cpu.seconds(state);
    state.counters["days"] = double(listed.size());
    Digest digest;
    digestDays(digest, listed);
    checkDigest(state, digest, kExpectedDaysDigest);
}

// The days as the screen lists them, digested.
QString digestOfDays(const QList<RecordsDay>& days) {
    Digest digest;
    digestDays(digest, days);
    return digest.text();
}

// Records visited again and "This Year" chosen, after capture saved a segment of today
// (31 December) or after one day's review was changed (a reviewed item's description, on a day
// that moves through the year). The screen is made anew at each visit: a new model, sharing the
// readings the visits before worked out (the application keeps them), loads this month, then
// the year. Each iteration writes first, outside the measured times. The loads that follow see
// these writes: this benchmark runs after the ones whose days are digested. `state.range(0)`
// picks the write, `state.range(1)` two processors.
void revisitALoadedYear(benchmark::State& state) {
    BusyYear& year = busyYear();
    const bool afterCapture = state.range(0) == 0;
    const bool onTwo = state.range(1) != 0;
    const CalendarContext calendar = berlin();
    const auto readings = std::make_shared<RecordsReadingCache>();
    auto visit = [&] {
        auto model = std::make_unique<RecordsModel>(berlin(), std::make_shared<EndOfYear>());
        model->shareReadingCache(readings);
        model->setStores(year.stores());
        awaitTask(model->load());
        awaitTask(model->showThisYear());
        return model;
    };
    visit();
    const QList<ReviewedWorkItem> reviewed = awaitTask(year.review->reviewedItems(theYear()));
    static qint64 written = 0;
    std::optional<OnTwoProcessors> pinned;
    if (onTwo)
        pinned.emplace();
    double cpuSeconds = 0;
    double clockSeconds = 0;
    std::unique_ptr<RecordsModel> model;
    for (auto _ : state) {
        const qint64 n = written++;
        if (afterCapture) {
            // After the seeded day's last segment, a few seconds apart.
            ActivitySegment segment;
            segment.id = numberedID(0xCA9, quint64(n));
            segment.start = calendar.dayOfDate(QDate(2025, 12, 31)).start + 23 * 3600.0 + n * 5.0;
            segment.end = segment.start + 4.0;
            segment.application = ApplicationIdentity{QStringLiteral("org.example.Application1"),
                                                      QStringLiteral("org.example.Application1")};
            segment.context = FocusedContext::windowTitle(QStringLiteral("Document 1"));
            segment.evidence = ContextEvidence::applicationAndWindow;
            segment.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600};
            awaitTask(year.segments->saveSegments({segment}));
        } else {
            const ReviewedWorkItem& item = reviewed[(n * 97) % reviewed.size()];
            ReviewedLayerMutation mutation;
            mutation.upserts.append(ReviewedWorkItem(item.id(), item.day(), item.start(),
                                                     item.end(), item.origin(), item.assignment(),
                                                     QStringLiteral("Reviewed again, %1").arg(n),
                                                     item.slices(), item.disposition(), calendar));
            awaitTask(year.review->applyReviewedLayerMutation(mutation));
        }
        model.reset();
        const double cpuBefore = processCpuSeconds();
        const auto clockBefore = std::chrono::steady_clock::now();
        model = visit();
        cpuSeconds += processCpuSeconds() - cpuBefore;
        const double clock =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - clockBefore).count();
        clockSeconds += clock;
        state.SetIterationTime(clock);
        if (model->problemMessage())
            state.SkipWithError(model->problemMessage()->toStdString().c_str());
    }
    pinned.reset();
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const std::string what = afterCapture ? "records: revisit after a capture save"
                                          : "records: revisit after a day's review";
    if (onTwo)
        Goals::all().timeWithin(what + ": clock, 2 processors", clockSeconds / iterations, 1.0);
    else
        Goals::all().timeAgainstFloor(what + ": CPU time", cpuSeconds / iterations, floorSeconds(),
                                      2.0);
    state.counters["CPU s"] = cpuSeconds / iterations;

    // What a visit lists is what a load that keeps nothing lists.
    RecordsModel fresh(berlin(), std::make_shared<EndOfYear>());
    fresh.setStores(year.stores());
    awaitTask(fresh.showThisYear());
    Goals::all().identical("records: a revisit lists what a fresh load lists",
                           digestOfDays(model->days()).toStdString(),
                           digestOfDays(fresh.days()).toStdString());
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

BENCHMARK(floorReadOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(readTheSegmentsOfAYear)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(readingsOfAYearFromMemory)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(loadAYearOfRecords)
    ->ArgName("twoProcessors")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(refilterAYearOfRecords)->Unit(benchmark::kMillisecond);
// Last: they write to the year.
BENCHMARK(revisitALoadedYear)
    ->ArgNames({"afterReview", "twoProcessors"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    busyYear();
    // Under `valgrind --tool=callgrind --instr-atstart=no`, instructions are counted from here:
    // the benchmarks alone, not the seeding of the year.
    CALLGRIND_START_INSTRUMENTATION;
    const int result = runBenchmarks(argc, argv);
    busyYearSlot().reset();
    return result;
}
