// The full data export of a year of recorded work: about 500,000 segments with their reviews,
// reviewed items and approvals, a client directory, rules and the export history, read from a
// store on disk, built and encoded in memory. Reports the time of one export and the peak
// memory the export itself added (the high-water mark is reset just before it starts).

#include "BenchData.h"

#include "data/ActivityDataExport.h"
#include "domain/DayRevision.h"
#include "store/PersistentActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "support/AwaitTask.h"
#include "support/FixedTimeSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace marrowby;
using namespace marrowby::bench;
using marrowby::test::awaitTask;

namespace {

constexpr int kDays = 250;                  // working days of a year
constexpr int kSegmentsPerDay = 2'000;      // 500,000 segments in all
constexpr double kFirstDay = 757'382'400.0; // 2025-01-01T00:00:00Z
const QString kZone = QStringLiteral("Europe/Berlin");

// The high-water mark of resident memory in kB, from /proc.
double peakResidentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

// Lets the high-water mark start again from the current resident size.
void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct YearOfData {
    QTemporaryDir directory;
    std::shared_ptr<StoreContainer> container =
        StoreContainer::openFile(directory.filePath(QStringLiteral("Marrowby.store")));
    PersistentActivitySegmentRepository segments{container};
    PersistentReviewStore review{container};

    YearOfData() {
        SeededPick pick(31);
        const auto applications = numberedApplications(40);
        const double length = 8 * 3600.0 / kSegmentsPerDay; // an eight-hour working day
        for (int c = 0; c < 20; ++c) {
            awaitTask(review.saveClient(Client{
                numberedID(0xC, c), QStringLiteral("Client %1").arg(c), false, std::nullopt}));
            awaitTask(
                review.saveProject(Project{numberedID(0xA, c), numberedID(0xC, c),
                                           QStringLiteral("Project %1").arg(c), true, false}));
            awaitTask(review.saveClientBilling(
                ClientBillingDefaults{Decimal::fromPlainText(u"150.00"), RoundingPolicy::exact},
                numberedID(0xC, c)));
            awaitTask(review.saveAttributionRule(
                AttributionRule{numberedID(0xB, c), true, c,
                                *RuleMatch::make(applications[c], std::nullopt, std::nullopt),
                                numberedID(0xC, c), numberedID(0xA, c), std::nullopt}));
        }
        for (int d = 0; d < kDays; ++d) {
            const double dayStart = kFirstDay + d * 86'400.0;
            QList<ActivitySegment> day;
            day.reserve(kSegmentsPerDay);
            QHash<QUuid, SegmentReview> reviews;
            for (int i = 0; i < kSegmentsPerDay; ++i) {
                ActivitySegment s;
                s.id = numberedID(0x5, quint64(d) * kSegmentsPerDay + i);
                s.start = Instant(dayStart + 8 * 3600 + i * length);
                s.end = Instant(dayStart + 8 * 3600 + (i + 1) * length);
                s.timeZone = SegmentTimeZone{kZone, 3600};
                if (!makeIdleOrGap(s, pick(100))) {
                    const QString& application = applications[pick(applications.size())];
                    s.application = ApplicationIdentity{application, application.section('.', -1)};
                    s.context = FocusedContext::windowTitle(
                        QStringLiteral("Quarterly report %1 — notes/draft").arg(pick(500)));
                    s.evidence = ContextEvidence::applicationAndWindow;
                    if (pick(5) == 0)
                        s.browserDomain =
                            BrowserDomain::fromHost(QStringLiteral("site%1.example").arg(pick(30)));
                }
                if (i % 10 == 0)
                    reviews.insert(s.id,
                                   SegmentReview{AttributionAssignment{numberedID(0xC, 1),
                                                                       numberedID(0xA, 1), true},
                                                 false, true});
                day.append(s);
            }
            awaitTask(segments.saveSegments(day));
            ReviewedLayerMutation mutation;
            mutation.reviewUpserts = reviews;
            const LocalDay localDay{Instant(dayStart - 3600), kZone};
            for (int item = 0; item < 8; ++item) {
                const Instant start(dayStart + (8 + item) * 3600.0);
                mutation.upserts.append(ReviewedWorkItem(
                    numberedID(0x1, quint64(d) * 8 + item), localDay, start, start + 3000,
                    ReviewedItemOrigin::manual,
                    AttributionAssignment{numberedID(0xC, item), numberedID(0xA, item), true},
                    QStringLiteral("Planning"), {}, ReviewedItemDisposition::included,
                    CalendarContext(QTimeZone(kZone.toLatin1()))));
            }
            mutation.approval = ReviewedDayApproval{
                localDay,
                ReviewedDayRevision{QStringLiteral("%1").arg(d, 64, 16, QLatin1Char('0'))},
                Instant(dayStart + 20 * 3600)};
            awaitTask(review.applyReviewedLayerMutation(mutation));
        }
    }
};

void exportAYearOfData(benchmark::State& state) {
    static YearOfData data;
    const test::FixedTimeSource clock(Instant(kFirstDay + 400 * 86'400.0));
    double peakGrowthKB = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        resetPeakResident();
        const double baseline = peakResidentKilobytes();
        const QByteArray document = awaitTask(
            ActivityDataExport::makeExportData(&data.segments, &data.review, &data.review, clock));
        bytes = document.size();
        peakGrowthKB = std::max(peakGrowthKB, peakResidentKilobytes() - baseline);
    }
    state.counters["segments"] = double(kDays) * kSegmentsPerDay;
    state.counters["document MB"] = double(bytes) / 1e6;
    state.counters["peak growth MB"] = peakGrowthKB / 1024.0;
    state.counters["peak RSS MB"] = peakResidentKilobytes() / 1024.0;
}

} // namespace

BENCHMARK(exportAYearOfData)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
