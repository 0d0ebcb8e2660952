#pragma once

// Synthetic data shared by the benchmarks. Header-only: every bench/*.cpp is its own executable.

#include "domain/ActivitySegment.h"
#include "domain/ReviewedWorkItem.h"

#include <QStringList>
#include <QUuid>
#include <random>

namespace marrowby::bench {

// A readable, stable identifier: `kind` tells what it names (0xC clients, 0xA projects, …) and
// `n` which one, so generated data refers to itself without lookups.
inline QUuid numberedID(quint32 kind, quint64 n) {
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-%2")
                                 .arg(kind, 8, 16, QLatin1Char('0'))
                                 .arg(n, 12, 16, QLatin1Char('0')));
}

// Draws from a fixed seed, so every run of a benchmark measures the same data.
class SeededPick {
public:
    explicit SeededPick(std::mt19937::result_type seed) : random_(seed) {}

    // A number in 0..bound-1.
    int operator()(int bound) { return int(random_() % unsigned(bound)); }

private:
    std::mt19937 random_;
};

// "org.example.Application0", "org.example.Application1", …
inline QStringList numberedApplications(int count) {
    QStringList applications;
    for (int a = 0; a < count; ++a)
        applications << QStringLiteral("org.example.Application%1").arg(a);
    return applications;
}

// Makes `segment` idle for a `roll` (0..99) below 4 and a gap without observation below 6,
// the share of non-work on a busy day; says whether it did, so the caller fills in work
// otherwise.
inline bool makeIdleOrGap(ActivitySegment& segment, int roll) {
    if (roll < 4) {
        segment.kind = ActivityKind::idle;
        return true;
    }
    if (roll < 6) {
        segment.kind = ActivityKind::gap;
        segment.gapReason = GapReason::noObservation;
        return true;
    }
    return false;
}

// The `i`-th of `perDay` reviewed items a busy day spreads over its segments: one whole segment,
// assigned to a picked client's picked project, every fourth item not billable.
inline ReviewedWorkItem reviewedItemOver(const QList<ActivitySegment>& daySegments, int i,
                                         int perDay, QUuid id, const LocalDay& day,
                                         SeededPick& pick, int clients, int projectsPerClient,
                                         ReviewedItemDisposition disposition,
                                         const CalendarContext& calendar) {
    const ActivitySegment& source = daySegments[i * (daySegments.size() / perDay) + 3];
    const int client = pick(clients);
    return ReviewedWorkItem(
        id, day, source.start, source.end, ReviewedItemOrigin::observedReviewed,
        AttributionAssignment{numberedID(0xC, client),
                              numberedID(0xA, client * 10 + pick(projectsPerClient)), i % 4 != 0},
        std::nullopt, {ReviewedSourceSlice{source.id, source.start, source.end}}, disposition,
        calendar);
}

} // namespace marrowby::bench
