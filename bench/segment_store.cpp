// The segment store on disk: saving ten thousand segments in capture's batches of fifty, and
// reading one day from a small store and from a year of segments, each held against a floor
// that does the same through SQLite's C interface directly (the same statements, no worker
// thread, no wrapper).

#include "BenchData.h"
#include "BenchDigest.h"
#include "BenchGoal.h"
#include "store/ActivitySegmentEntity.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/SegmentBrowserDomainEntity.h"
#include "store/StoreContainer.h"
#include "store/schema/SchemaSql.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>

using namespace marrowby;
using namespace marrowby::bench;
using marrowby::test::awaitTask;

namespace {

// 10,000 segments make 200 batches of kBatchSize. The same count also builds a five-day store of
// kSegmentsPerDay each.
constexpr int kSegmentsSaved = 10'000;
// A year of busy days.
constexpr int kYearOfSegments = 730'000;
// Both the repository path and saveRaw commit one transaction per batch of this size, so the two
// measurements stay comparable.
constexpr int kBatchSize = 50;
// At 2,000 segments a day, each segment lasts 86,400 / 2,000 = 43.2 seconds. This is also the
// exact count a day's read must return.
constexpr int kSegmentsPerDay = 2'000;
// Seconds since the reference date at which recorded segment 0 starts; day n spans kDayStart + n *
// 86,400 up to the next day's start.
constexpr double kDayStart = 820'000'000.0;

// Segments laid end to end, `kSegmentsPerDay` to a day, as capture records them, from the
// `first`th recorded segment on.
QList<ActivitySegment> recordedSegments(int count, int first = 0) {
    // Segment i ends at the very expression that starts segment i + 1, so there are no gaps or
    // overlaps. Day d holds exactly indices 2,000d through 2,000d + 1,999; for example, i = 2,000
    // starts at kDayStart + 86,400.
    const double length = 86'400.0 / kSegmentsPerDay;
    QList<ActivitySegment> segments;
    segments.reserve(count);
    // Counting from `first` keeps IDs and times continuous across calls. RecordedStore relies on
    // this when it saves a day at a time.
    for (int i = first; i < first + count; ++i) {
        ActivitySegment s;
        s.id = numberedID(0x5E6, quint64(i));
        s.start = Instant(kDayStart + i * length);
        s.end = Instant(kDayStart + (i + 1) * length);
        // Applications cycle through twelve identities and every title is unique. Only i % 5 == 0
        // segments get a domain, drawn from thirty hosts, so saves exercise both the domain insert
        // and the domain delete.
        s.application = ApplicationIdentity{QStringLiteral("org.example.app%1").arg(i % 12),
                                            QStringLiteral("Application %1").arg(i % 12)};
        s.context = FocusedContext::windowTitle(QStringLiteral("Window title number %1").arg(i));
        if (i % 5 == 0)
            s.browserDomain = BrowserDomain::fromHost(QStringLiteral("site%1.example").arg(i % 30));
        s.evidence = ContextEvidence::applicationAndWindow;
        s.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600};
        segments.append(s);
    }
    return segments;
}

// A raw connection to a store file, set up as the store's own connections are.
sqlite3* rawConnection(const QString& path) {
    // The file is opened read-write without SQLITE_OPEN_CREATE, so it must already exist. The busy
    // timeout makes SQLite wait up to 5,000 ms on a locked database instead of failing at once.
    sqlite3* connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(connection, 5000);
    sqlite3_exec(connection, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    sqlite3_exec(connection, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    return connection;
}

sqlite3_stmt* prepared(sqlite3* connection, const QString& query) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = query.toUtf8();
    // Passing the byte length spares SQLite scanning for a terminator. The statement is left null
    // when preparation fails.
    sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &statement, nullptr);
    return statement;
}

// An absent value binds SQL NULL. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed
// because `utf8` is destroyed when this function returns.
void bindText(sqlite3_stmt* statement, int index, const std::optional<QString>& text) {
    if (!text) {
        sqlite3_bind_null(statement, index);
        return;
    }
    const QByteArray utf8 = text->toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The floor of a save: the same rows written with the same statements, a transaction a batch.
void saveRaw(sqlite3* connection, const QList<ActivitySegment>& segments) {
    // Each statement is prepared once from the entity's own upsert SQL and reused for every row,
    // with a reset between rows.
    sqlite3_stmt* insertSegment =
        prepared(connection, upsertStatement(ActivitySegmentEntity::description()));
    sqlite3_stmt* insertDomain =
        prepared(connection, upsertStatement(SegmentBrowserDomainEntity::description()));
    sqlite3_stmt* removeDomain = prepared(
        connection,
        QStringLiteral("DELETE FROM \"SegmentBrowserDomainEntity\" WHERE \"segmentID\" = ?"));
    // BEGIN IMMEDIATE takes the write lock when the batch starts. The std::min bound shortens the
    // last batch when the count is not a multiple of fifty.
    for (int first = 0; first < segments.size(); first += kBatchSize) {
        sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = first; i < std::min<int>(first + kBatchSize, segments.size()); ++i) {
            const ActivitySegmentEntity row(segments[i]);
            // Parameters are positional, 1 through 13. Their order must follow the columns of the
            // upsert statement built from ActivitySegmentEntity's description.
            int p = 1;
            bindText(insertSegment, p++, row.id);
            sqlite3_bind_double(insertSegment, p++, row.start);
            sqlite3_bind_double(insertSegment, p++, row.end);
            bindText(insertSegment, p++, row.kindRaw);
            bindText(insertSegment, p++, row.gapReasonRaw);
            bindText(insertSegment, p++, row.bundleIdentifier);
            bindText(insertSegment, p++, row.applicationName);
            bindText(insertSegment, p++, row.contextKindRaw);
            bindText(insertSegment, p++, row.contextTitle);
            bindText(insertSegment, p++, row.evidenceRaw);
            bindText(insertSegment, p++, row.originRaw);
            bindText(insertSegment, p++, row.timeZoneIdentifier);
            sqlite3_bind_int64(insertSegment, p++, row.utcOffsetSeconds);
            // The reset lets the statement run again. Every parameter is rebound for the next row,
            // so no stale value carries over.
            sqlite3_step(insertSegment);
            sqlite3_reset(insertSegment);
            // With a domain, its row is upserted. Without one, any existing domain row for the
            // segment is deleted, so re-saving a segment without a domain clears the old host.
            if (segments[i].browserDomain) {
                const SegmentBrowserDomainEntity domain(segments[i].id,
                                                        segments[i].browserDomain->host());
                bindText(insertDomain, 1, domain.segmentID);
                bindText(insertDomain, 2, domain.host);
                sqlite3_step(insertDomain);
                sqlite3_reset(insertDomain);
            } else {
                bindText(removeDomain, 1, row.id);
                sqlite3_step(removeDomain);
                sqlite3_reset(removeDomain);
            }
        }
        sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insertSegment);
    sqlite3_finalize(insertDomain);
    sqlite3_finalize(removeDomain);
}

// Each iteration uses a new temporary directory, so every save starts from an empty store. Setup
// and teardown run with timing paused.
void saveTenThousandInBatchesOfFifty(benchmark::State& state) {
    const auto segments = recordedSegments(kSegmentsSaved);
    double cpu = 0, floorCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("Marrowby.store"));
        auto container = StoreContainer::openFile(path);
        auto repository = std::make_unique<PersistentActivitySegmentRepository>(container);
        state.ResumeTiming();
        const double before = processCpuSeconds();
        // Each batch's save is awaited before the next begins, and only these saves fall inside
        // the measured CPU interval.
        for (int i = 0; i < kSegmentsSaved; i += kBatchSize)
            awaitTask(repository->saveSegments(segments.mid(i, kBatchSize)));
        cpu += processCpuSeconds() - before;
        state.PauseTiming();
        // The repository and its container are released before the floor runs, so the two stores
        // are not open at once.
        repository.reset();
        container.reset();
        // The floor, into a store of its own.
        const QString floorPath = directory.filePath(QStringLiteral("Floor.store"));
        // Opening through the container creates the file with its schema, then closes it at once.
        // The raw connection, which cannot create files, then finds the tables.
        StoreContainer::openFile(floorPath).reset();
        sqlite3* connection = rawConnection(floorPath);
        const double floorBefore = processCpuSeconds();
        // Only saveRaw is inside the floor's CPU interval; opening and closing the connection are
        // not.
        saveRaw(connection, segments);
        floorCpu += processCpuSeconds() - floorBefore;
        sqlite3_close(connection);
        state.ResumeTiming();
    }
    // Reported as a rate: all segments saved over all iterations, divided by the measured time.
    state.counters["segments/s"] = benchmark::Counter(double(kSegmentsSaved) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
    // Mean CPU per iteration is compared with the floor's mean, using the factor 1.5.
    Goals::all().timeAgainstFloor("save 10k segments in batches of 50: CPU time",
                                  cpu / double(state.iterations()),
                                  floorCpu / double(state.iterations()), 1.5);
}

// A store of `count` recorded segments, saved a day at a time.
struct RecordedStore {
    // Declared first so that `path` can be built from it. Members are destroyed in reverse order,
    // so the repository and container go before the directory is removed.
    QTemporaryDir directory;
    QString path;
    std::shared_ptr<StoreContainer> container;
    std::unique_ptr<PersistentActivitySegmentRepository> repository;

    // Saves `count` segments in day-sized chunks, with std::min shortening the last one. For
    // example, 730,000 segments take 365 saves of 2,000.
    explicit RecordedStore(int count)
        : path(directory.filePath(QStringLiteral("Marrowby.store"))),
          container(StoreContainer::openFile(path)),
          repository(std::make_unique<PersistentActivitySegmentRepository>(container)) {
        for (int first = 0; first < count; first += kSegmentsPerDay)
            awaitTask(repository->saveSegments(
                recordedSegments(std::min(kSegmentsPerDay, count - first), first)));
    }
};

// Built once per size and kept for every run of the benchmarks; main lets them go while the
// application still exists.
std::map<int, std::unique_ptr<RecordedStore>> recordedStores;

// operator[] inserts an empty entry on first use, which is then filled. Later calls for the same
// count return the existing store.
RecordedStore& storeOf(int count) {
    auto& store = recordedStores[count];
    if (!store)
        store = std::make_unique<RecordedStore>(count);
    return *store;
}

// The text pointer is fetched before the byte count. A NULL column yields a null pointer and zero
// bytes, which becomes an empty QString.
QString text(sqlite3_stmt* statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}
// The view refers to the QString it is given. In view(text(...)) the temporary lives until the end
// of the full expression, which covers the fromRawValue call.
QStringView view(const QString& text) {
    return text;
}

// The floor of a day's read: the store's own query, each row made into a segment by hand.
QList<ActivitySegment> readRaw(sqlite3* connection, const DateInterval& day) {
    // The lower bound on start reaches back by the longest stored segment plus one second, so
    // segments that begin before the day but run into it are found; `end > ?1` then keeps only
    // real overlaps. For a day starting at T with 43.2-second segments, a segment from T − 43.2 to
    // T passes the first bound but fails end > T. The LEFT JOIN yields a NULL host for segments
    // without a domain.
    sqlite3_stmt* select = prepared(
        connection,
        QStringLiteral(
            "SELECT s.\"id\", s.\"start\", s.\"end\", s.\"kindRaw\", s.\"gapReasonRaw\", "
            "s.\"bundleIdentifier\", s.\"applicationName\", s.\"contextKindRaw\", "
            "s.\"contextTitle\", s.\"evidenceRaw\", s.\"originRaw\", s.\"timeZoneIdentifier\", "
            "s.\"utcOffsetSeconds\", d.\"host\" FROM \"ActivitySegmentEntity\" AS s "
            "LEFT JOIN \"SegmentBrowserDomainEntity\" AS d ON d.\"segmentID\" = s.\"id\" "
            "WHERE s.\"start\" >= ?1 - 1 - (SELECT max(\"end\" - \"start\") FROM "
            "\"ActivitySegmentEntity\") AND s.\"start\" < ?2 AND s.\"end\" > ?1 "
            "ORDER BY s.\"start\""));
    // ?1 is the day's start and ?2 its end, each used in the comparisons above.
    sqlite3_bind_double(select, 1, day.start.secondsSinceReferenceDate);
    sqlite3_bind_double(select, 2, day.end.secondsSinceReferenceDate);
    QList<ActivitySegment> segments;
    // The loop stops at the first step that returns anything other than SQLITE_ROW, whether
    // SQLITE_DONE or an error.
    while (sqlite3_step(select) == SQLITE_ROW) {
        // The segment is filled in place through the reference that emplaceBack returns.
        ActivitySegment& s = segments.emplaceBack();
        s.id = *uuidFromUtf8(
            std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                             size_t(sqlite3_column_bytes(select, 0))));
        s.start = Instant(sqlite3_column_double(select, 1));
        s.end = Instant(sqlite3_column_double(select, 2));
        s.kind = *fromRawValue<ActivityKind>(view(text(select, 3)));
        // Nullable columns are checked before they are read. The bundle column decides whether the
        // name is read too, and the context kind decides whether the title is read.
        if (sqlite3_column_type(select, 4) != SQLITE_NULL)
            s.gapReason = fromRawValue<GapReason>(view(text(select, 4)));
        if (sqlite3_column_type(select, 5) != SQLITE_NULL)
            s.application = ApplicationIdentity{text(select, 5), text(select, 6)};
        if (sqlite3_column_type(select, 7) != SQLITE_NULL) {
            s.context.kind = *ActivitySegmentEntity::contextKind(view(text(select, 7)));
            s.context.text = text(select, 8);
        }
        s.evidence = *fromRawValue<ContextEvidence>(view(text(select, 9)));
        s.origin = *fromRawValue<SegmentOrigin>(view(text(select, 10)));
        // The stored offset is read as a 64-bit integer and narrowed to int.
        s.timeZone = SegmentTimeZone{text(select, 11), int(sqlite3_column_int64(select, 12))};
        if (sqlite3_column_type(select, 13) != SQLITE_NULL)
            s.browserDomain = BrowserDomain::fromHost(text(select, 13));
    }
    sqlite3_finalize(select);
    return segments;
}

// Reads the `dayNumber`th recorded day again and again; the reading must stay the same
// (`expectedDigest`) whatever makes it faster, and the floor must read the same.
void readOneDay(benchmark::State& state, RecordedStore& store, int dayNumber,
                const char* expectedDigest, const std::string& what) {
    // Day n follows recordedSegments' layout, so day 2 covers segments 4,000 through 5,999.
    const DateInterval day{Instant(kDayStart + dayNumber * 86'400.0),
                           Instant(kDayStart + (dayNumber + 1) * 86'400.0)};
    QList<ActivitySegment> segments;
    // The interval covers the whole benchmark loop and is divided by the iteration count
    // afterwards.
    const double before = processCpuSeconds();
    for (auto _ : state) {
        segments = awaitTask(store.repository->segments(day));
        benchmark::DoNotOptimize(segments);
    }
    const double cpu = (processCpuSeconds() - before) / double(state.iterations());
    sqlite3* connection = rawConnection(store.path);
    QList<ActivitySegment> floorSegments;
    // The floor runs as many times as the benchmark loop did, so both per-run averages cover the
    // same number of reads.
    const int floorRuns = int(state.iterations());
    const double floorBefore = processCpuSeconds();
    for (int run = 0; run < floorRuns; ++run)
        floorSegments = readRaw(connection, day);
    const double floorCpu = (processCpuSeconds() - floorBefore) / floorRuns;
    sqlite3_close(connection);

    // Three goals follow: time against the floor, the repository's digest against the expected
    // one, and the floor's digest against the repository's.
    Digest digest, floorDigest;
    digest << segments;
    floorDigest << floorSegments;
    state.SetLabel(digest.text().toStdString());
    auto& goals = Goals::all();
    goals.timeAgainstFloor(what + ": CPU time", cpu, floorCpu, 1.5);
    goals.identical(what + ": segments digest", digest.text().toStdString(), expectedDigest);
    goals.identical(what + ": floor reads the same", floorDigest.text().toStdString(),
                    digest.text().toStdString());
    // Exactly 2,000 segments must come back. A segment ending exactly at the day's start, or
    // starting at its end, is not counted.
    if (segments.size() != kSegmentsPerDay)
        state.SkipWithError("the day did not hold the expected segments");
}

// The third of five recorded days.
void readOneDayOfTwoThousand(benchmark::State& state) {
    // The 10,000-segment store holds days 0 through 4, so day 2 is the middle one.
    readOneDay(state, storeOf(kSegmentsSaved), 2, "1d09a1ecc8c1806e",
               "one day read (2,000 segments) from 10k");
}

// A day in the middle of a year of recorded days: the read must not grow with the store.
void readOneDayFromAYear(benchmark::State& state) {
    // 730,000 / 2,000 gives 365 days, and day 182 sits halfway through them.
    readOneDay(state, storeOf(kYearOfSegments), 182, "e997c40afd10725a",
               "one day read (2,000 segments) from 730k");
}

} // namespace

// The work happens on the store worker, so only wall-clock time means anything.
BENCHMARK(saveTenThousandInBatchesOfFifty)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// Reads also run on the store worker, so both read benchmarks report wall-clock time.
BENCHMARK(readOneDayOfTwoThousand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readOneDayFromAYear)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // The application object exists before any store is built and is still in scope when the
    // stores are cleared below.
    QCoreApplication application(argc, argv);
    const int result = runBenchmarks(argc, argv);
    recordedStores.clear();
    return result;
}
