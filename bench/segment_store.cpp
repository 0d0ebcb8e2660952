#include "BenchData.h"
#include "BenchDigest.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/StoreContainer.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

using namespace marrowby;
using namespace marrowby::bench;
using marrowby::test::awaitTask;

namespace {

constexpr int kSegmentsSaved = 10'000;
// A year of busy days.
constexpr int kYearOfSegments = 730'000;
constexpr int kBatchSize = 50;
constexpr int kSegmentsPerDay = 2'000;
constexpr double kDayStart = 820'000'000.0;

// Segments laid end to end, `kSegmentsPerDay` to a day, as capture records them, from the
// `first`th recorded segment on.
QList<ActivitySegment> recordedSegments(int count, int first = 0) {
    const double length = 86'400.0 / kSegmentsPerDay;
    QList<ActivitySegment> segments;
    segments.reserve(count);
    for (int i = first; i < first + count; ++i) {
        ActivitySegment s;
        s.id = numberedID(0x5E6, quint64(i));
        s.start = Instant(kDayStart + i * length);
        s.end = Instant(kDayStart + (i + 1) * length);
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

void saveTenThousandInBatchesOfFifty(benchmark::State& state) {
    const auto segments = recordedSegments(kSegmentsSaved);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir directory;
        auto container =
            StoreContainer::openFile(directory.filePath(QStringLiteral("Marrowby.store")));
        auto repository = std::make_unique<PersistentActivitySegmentRepository>(container);
        state.ResumeTiming();
        for (int i = 0; i < kSegmentsSaved; i += kBatchSize)
            awaitTask(repository->saveSegments(segments.mid(i, kBatchSize)));
        state.PauseTiming();
        repository.reset();
        container.reset();
        state.ResumeTiming();
    }
    state.counters["segments/s"] = benchmark::Counter(double(kSegmentsSaved) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}

// A store of `count` recorded segments, saved a day at a time.
struct RecordedStore {
    QTemporaryDir directory;
    std::shared_ptr<StoreContainer> container;
    std::unique_ptr<PersistentActivitySegmentRepository> repository;

    explicit RecordedStore(int count)
        : container(StoreContainer::openFile(directory.filePath(QStringLiteral("Marrowby.store")))),
          repository(std::make_unique<PersistentActivitySegmentRepository>(container)) {
        for (int first = 0; first < count; first += kSegmentsPerDay)
            awaitTask(repository->saveSegments(
                recordedSegments(std::min(kSegmentsPerDay, count - first), first)));
    }
};

// Built once per size and kept for every run of the benchmarks; main lets them go while the
// application still exists.
std::map<int, std::unique_ptr<RecordedStore>> recordedStores;

PersistentActivitySegmentRepository& storeOf(int count) {
    auto& store = recordedStores[count];
    if (!store)
        store = std::make_unique<RecordedStore>(count);
    return *store->repository;
}

// Reads the `dayNumber`th recorded day again and again; the reading must stay the same
// (`expectedDigest`) whatever makes it faster.
void readOneDay(benchmark::State& state, PersistentActivitySegmentRepository& repository,
                int dayNumber, const char* expectedDigest) {
    const DateInterval day{Instant(kDayStart + dayNumber * 86'400.0),
                           Instant(kDayStart + (dayNumber + 1) * 86'400.0)};
    QList<ActivitySegment> segments;
    for (auto _ : state) {
        segments = awaitTask(repository.segments(day));
        benchmark::DoNotOptimize(segments);
    }
    Digest digest;
    digest << segments;
    state.SetLabel(digest.text().toStdString());
    if (segments.size() != kSegmentsPerDay)
        state.SkipWithError("the day did not hold the expected segments");
    else if (digest.text() != QLatin1String(expectedDigest))
        state.SkipWithError("the day read differently");
}

// The third of five recorded days.
void readOneDayOfTwoThousand(benchmark::State& state) {
    readOneDay(state, storeOf(kSegmentsSaved), 2, "1d09a1ecc8c1806e");
}

// A day in the middle of a year of recorded days: the read must not grow with the store.
void readOneDayFromAYear(benchmark::State& state) {
    readOneDay(state, storeOf(kYearOfSegments), 182, "e997c40afd10725a");
}

} // namespace

// The work happens on the store worker, so only wall-clock time means anything.
BENCHMARK(saveTenThousandInBatchesOfFifty)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(readOneDayOfTwoThousand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readOneDayFromAYear)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    recordedStores.clear();
    return 0;
}
