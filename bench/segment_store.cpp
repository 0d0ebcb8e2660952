#include "store/PersistentActivitySegmentRepository.h"
#include "store/StoreContainer.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace marrowby;
using marrowby::test::awaitTask;

namespace {

constexpr int kSegmentsSaved = 10'000;
constexpr int kBatchSize = 50;
constexpr int kSegmentsPerDay = 2'000;
constexpr double kDayStart = 820'000'000.0;

// Segments laid end to end, `kSegmentsPerDay` to a day, as capture records them.
QList<ActivitySegment> recordedSegments(int count) {
    const double length = 86'400.0 / kSegmentsPerDay;
    QList<ActivitySegment> segments;
    segments.reserve(count);
    for (int i = 0; i < count; ++i) {
        ActivitySegment s;
        s.id = QUuid::createUuid();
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

void readOneDayOfTwoThousand(benchmark::State& state) {
    QTemporaryDir directory;
    auto container = StoreContainer::openFile(directory.filePath(QStringLiteral("Marrowby.store")));
    PersistentActivitySegmentRepository repository(container);
    awaitTask(repository.saveSegments(recordedSegments(kSegmentsSaved)));
    // The third of five recorded days.
    const DateInterval day{Instant(kDayStart + 2 * 86'400.0), Instant(kDayStart + 3 * 86'400.0)};
    qsizetype read = 0;
    for (auto _ : state) {
        const auto segments = awaitTask(repository.segments(day));
        read = segments.size();
        benchmark::DoNotOptimize(segments);
    }
    if (read != kSegmentsPerDay)
        state.SkipWithError("the day did not hold the expected segments");
}

} // namespace

// The work happens on the store worker, so only wall-clock time means anything.
BENCHMARK(saveTenThousandInBatchesOfFifty)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(readOneDayOfTwoThousand)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
