/*
 * Benchmarks rebuilding one review day's work blocks from a large generated day, and checks that
 * the result stays the same. HeavyDay generates the clients, projects, attribution and exclusion
 * rules, segments, segment reviews and reviewed items once, from a seeded picker. heavyDay keeps a
 * single static instance, so every repetition reads identical data. Each iteration of
 * BM_BuildHeavyDay makes a fresh WorkBlockBuilder from that data, builds the blocks and keeps the
 * last result. After the loop, CPU time is held against a goal and the result's digest is compared
 * with the expected one; a mismatch fails the run.
 */
#include "BenchData.h"
#include "BenchDigest.h"
#include "BenchGoal.h"
#include "domain/ReviewedWorkItem.h"
#include "review/engine/AttributionEngine.h"
#include "review/engine/ExclusionEngine.h"
#include "review/engine/WorkBlockBuilder.h"

#include <benchmark/benchmark.h>

using namespace marrowby;
using namespace marrowby::bench;

namespace {

// These counts shape the generated day. Changing any of them, or the seed, changes the built
// blocks, so kExpectedDigest would no longer match.
constexpr int kSegments = 3'000;
constexpr int kApplications = 40;
constexpr int kReviewedItems = 300;
constexpr int kRules = 200;
constexpr int kExclusionRules = 5;
constexpr int kClients = 10;
constexpr int kProjectsPerClient = 3;
// The digest that the build's blocks, brief activities and excluded segment IDs must reproduce. It
// depends on every count above, on the seed and on the order of the pick calls.
constexpr const char* kExpectedDigest = "31dc3d2c4a49d6dd";

// A heavy recorded day: thousands of short segments over many applications, a good part of it
// already reviewed, and a long rules list. Built once, with a fixed seed, so every run measures
// the same day.
struct HeavyDay {
    // One calendar serves both the reviewed items' days and the builder, so both place instants on
    // the same days.
    CalendarContext calendar{QTimeZone(QByteArrayLiteral("Europe/Berlin"))};
    QList<Client> clients;
    QList<Project> projects;
    QList<AttributionRule> rules;
    QList<ExclusionRule> exclusions;
    QList<ActivitySegment> segments;
    QHash<QUuid, SegmentReview> reviews;
    QList<ReviewedWorkItem> items;

    HeavyDay() {
        // Every generated value comes from this picker, in call order. Adding, removing or
        // reordering any pick call below shifts all later values.
        SeededPick pick(20260310);

        for (int c = 0; c < kClients; ++c) {
            // Only the client with c == 9 has its boolean set. The reviews below draw clients[s %
            // 9], so they never pick that client.
            clients.append(Client{numberedID(0xC, c), QStringLiteral("Client %1").arg(c), c == 9,
                                  std::nullopt});
            // Project IDs are numbered client * 10 + p, so client 2's projects are 20, 21 and 22.
            // The rules rebuild the same number from their client and project picks. Each client's
            // third project (p == 2) has its first flag false.
            for (int p = 0; p < kProjectsPerClient; ++p)
                projects.append(Project{numberedID(0xA, c * 10 + p), numberedID(0xC, c),
                                        QStringLiteral("Project %1.%2").arg(c).arg(p), p != 2,
                                        false});
        }

        // The last three of the forty names are replaced. Segments pick them only on the roll >=
        // 70 path, which draws from all forty.
        QStringList applications = numberedApplications(kApplications);
        // A few desktop agents, so stitching has interruptions to handle.
        applications[37] = QStringLiteral("org.gnome.Shell");
        applications[38] = QStringLiteral("dunst");
        applications[39] = QStringLiteral("org.kde.krunner");
        const QStringList words{QStringLiteral("Quarterly report"),
                                QStringLiteral("Résumé"),
                                QStringLiteral("Invoice 2026-03"),
                                QStringLiteral("Standup notes"),
                                QStringLiteral("Budget"),
                                QStringLiteral("Design review"),
                                QStringLiteral("Inbox"),
                                QStringLiteral("Release plan")};
        const QStringList hosts{QStringLiteral("docs.example.org"),
                                QStringLiteral("mail.example.com"), QStringLiteral("example.com"),
                                QStringLiteral("tracker.example.net")};

        // Rules cycle through four match shapes by r % 4: application only, browser domain only, a
        // title prefix of 5 + pick(5) characters, and application plus a four-character title
        // prefix. For example, r = 6 gives 6 % 4 = 2, so that rule matches on a title prefix only.
        // Each shape sets at least one criterion, which is what the dereference of RuleMatch::make
        // below relies on.
        for (int r = 0; r < kRules; ++r) {
            std::optional<QString> bundle;
            std::optional<BrowserDomain> domain;
            std::optional<QString> title;
            switch (r % 4) {
            case 0:
                bundle = applications[pick(kApplications)];
                break;
            case 1:
                domain = BrowserDomain::fromHost(hosts[pick(int(hosts.size()))]);
                break;
            case 2:
                title = words[pick(int(words.size()))].left(5 + pick(5));
                break;
            default:
                bundle = applications[pick(kApplications)];
                title = words[pick(int(words.size()))].left(4);
                break;
            }
            const int client = pick(kClients);
            const int project = pick(kProjectsPerClient);
            // The boolean is false for r = 0, 17, 34 and so on. The precedence value pick(50) - 10
            // can be negative. Every fifth rule (r % 5 == 0) carries an explicit false in its last
            // field; all others carry none.
            rules.append(AttributionRule{numberedID(0xB, r), r % 17 != 0, pick(50) - 10,
                                         *RuleMatch::make(bundle, domain, title),
                                         numberedID(0xC, client),
                                         numberedID(0xA, client * 10 + project),
                                         r % 5 == 0 ? std::optional(false) : std::nullopt});
        }
        // Each exclusion rule matches only the title "Private e", with e also as its third field.
        // Segments below occasionally receive exactly these titles, so some get excluded.
        for (int e = 0; e < kExclusionRules; ++e)
            exclusions.append(ExclusionRule{
                numberedID(0xE, e), true, e,
                *RuleMatch::make(std::nullopt, std::nullopt, QStringLiteral("Private %1").arg(e))});

        // Segments end to end from 07:00, mostly work, now and then idle or a gap.
        Instant cursor = Instant::fromDateTime(QDateTime(
            QDate(2026, 3, 10), QTime(7, 0), QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
        // Segments are laid end to end: each starts at the cursor, where the previous one ended.
        // Each lasts 3 + pick(30) seconds plus pick(1000) thousandths. For example, picks of 12
        // and 250 give 15.25 seconds.
        for (int s = 0; s < kSegments; ++s) {
            ActivitySegment segment;
            segment.id = numberedID(0x5E6, s);
            segment.start = cursor;
            segment.end = cursor + double(3 + pick(30)) + pick(1000) / 1000.0;
            segment.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600};
            const int roll = pick(100);
            // The same roll decides idle or gap first. Only when makeIdleOrGap returns false does
            // the segment get an application, and then roll < 70 confines the choice to the first
            // six applications.
            if (!makeIdleOrGap(segment, roll)) {
                // A handful of applications get most of the time, as on a real day.
                const int a = roll < 70 ? pick(6) : pick(kApplications);
                segment.application = ApplicationIdentity{applications[a], applications[a]};
                // When pick(10) < 8 the segment gets a window title and window evidence. Otherwise
                // it keeps no context and records application-only evidence. Within titled
                // segments, pick(50) == 0 swaps in a "Private n" title that an exclusion rule
                // matches.
                if (pick(10) < 8) {
                    QString title = words[pick(int(words.size()))];
                    if (pick(50) == 0)
                        title = QStringLiteral("Private %1").arg(pick(kExclusionRules));
                    segment.context = FocusedContext::windowTitle(title);
                    segment.evidence = ContextEvidence::applicationAndWindow;
                } else {
                    segment.evidence = ContextEvidence::applicationOnly;
                }
                // Only the first three applications carry browser domains, so domain rules can
                // match only their segments.
                if (a < 3)
                    segment.browserDomain = BrowserDomain::fromHost(hosts[pick(int(hosts.size()))]);
            }
            segments.append(segment);
            cursor = segment.end;
        }

        // Decisions on some segments and reviewed items over others (whole or first half).
        for (int s = 0; s < kSegments; s += 11)
            reviews.insert(segments[s].id,
                           SegmentReview{AttributionAssignment{clients[s % 9].id,
                                                               projects[(s % 9) * 3].id, true},
                                         false, s % 2 == 0});
        // Item i sits over segment i * 10 + 5 (kSegments / kReviewedItems is 10); for example, i =
        // 3 covers segment 35. Odd i cover the whole segment and even i its first half. Items with
        // i % 7 == 0 are ignored, and every item is assigned to the first client and project.
        for (int i = 0; i < kReviewedItems; ++i) {
            const ActivitySegment& source = segments[i * (kSegments / kReviewedItems) + 5];
            const Instant end = i % 2 ? source.end : source.start + source.duration() / 2;
            items.append(ReviewedWorkItem(
                numberedID(0x17E, i), calendar.day(source.start), source.start, end,
                ReviewedItemOrigin::observedReviewed,
                AttributionAssignment{clients[0].id, projects[0].id, true}, std::nullopt,
                {ReviewedSourceSlice{source.id, source.start, end}},
                i % 7 ? ReviewedItemDisposition::included : ReviewedItemDisposition::ignored,
                calendar));
        }
    }

    // The engines are rebuilt on each call, ordering the rules and building the assignment
    // directory. Each timed iteration therefore pays for that as well as for the build.
    WorkBlockBuilder builder() const {
        return WorkBlockBuilder(calendar,
                                AttributionEngine(AttributionEngine::precedenceOrder(rules),
                                                  AssignmentDirectory(clients, projects)),
                                ExclusionEngine(ExclusionEngine::precedenceOrder(exclusions)));
    }
};

// The day is built on first use and shared afterwards. Because BM_BuildHeavyDay calls this before
// its loop, generation is never timed.
const HeavyDay& heavyDay() {
    static const HeavyDay day;
    return day;
}

// The review screen's rebuild: the engines from the rules, then the day's blocks.
void BM_BuildHeavyDay(benchmark::State& state) {
    const HeavyDay& day = heavyDay();
    // Kept from the last iteration for the counters reported after the loop.
    qsizetype blocks = 0, brief = 0;
    WorkBlockBuilder::Result result;
    CpuPerIteration cpu;
    for (auto _ : state) {
        // Calling builder() inside the loop makes engine construction part of every measured
        // rebuild.
        result = day.builder().build(day.segments, day.reviews, day.items);
        blocks = result.blocks.size();
        brief = result.briefActivities.size();
        // Keeps the compiler from discarding the build whose result is otherwise only read after
        // the loop.
        benchmark::DoNotOptimize(result);
    }
    // The review screen rebuilds on every change: a heavy day must stay well under a frame's
    // worth of waiting.
    cpu.within(state, "review: build a heavy day's blocks: CPU time", 0.1);
    // The lambda runs at once, so the goal receives the digest of the final iteration's result.
    Goals::all().identical(
        "review: heavy day's blocks: digest",
        [&] {
            Digest check;
            check << result.blocks << result.briefActivities << result.excludedSegmentIDs;
            return check.text().toStdString();
        }(),
        kExpectedDigest);
    state.counters["blocks"] = double(blocks);
    state.counters["brief"] = double(brief);
    // Whatever makes the build faster, it must build the same.
    Digest digest;
    digest << result.blocks << result.briefActivities << result.excludedSegmentIDs;
    state.SetLabel(digest.text().toStdString());
    if (digest.text() != QLatin1String(kExpectedDigest))
        state.SkipWithError("the day built differently");
}
// Nine repetitions, each running the full timing loop over the one shared day.
BENCHMARK(BM_BuildHeavyDay)->Unit(benchmark::kMillisecond)->Repetitions(9);

} // namespace

// All registered benchmarks are run through the shared runner, which also reports the goals.
int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
