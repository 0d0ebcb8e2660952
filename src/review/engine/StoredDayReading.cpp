#include "review/engine/StoredDayReading.h"

#include <QDateTime>
#include <algorithm>

namespace marrowby {

namespace {

DayReadingResult keeping(DayReadingItems items, DayReadingResult result) {
    return items == DayReadingItems::dropped ? withoutItems(std::move(result)) : result;
}

} // namespace

QCoro::Task<DayReadingResult> dayReading(DayReadingRepositories repositories, QList<LocalDay> days,
                                         CalendarContext calendar, DayRevisionNeed revisions,
                                         DayReadingItems items) {
    const std::optional<DateInterval> period = periodOfDays(days, calendar);
    if (!period)
        co_return DayReadingResult{};

    DayReadingInputs inputs;
    inputs.days = std::move(days);
    inputs.revisions = revisions;
    if (repositories.segments) {
        if (repositories.segmentReviews)
            inputs.reviews = co_await repositories.segmentReviews->fetchSegmentReviews();
        if (repositories.rules) {
            inputs.attributionRules = co_await repositories.rules->fetchAttributionRules();
            inputs.exclusionRules = co_await repositories.rules->fetchExclusionRules();
        }
    } else {
        inputs.reviewedItems = co_await repositories.reviewedRecords->reviewedItems(*period);
    }
    for (const ReviewedDayApproval& approval : co_await repositories.reviewedRecords->approvals()) {
        if (!inputs.approvals.contains(approval.day.id()))
            inputs.approvals.insert(approval.day.id(), approval);
    }
    inputs.clients = co_await repositories.clients->fetchClients();
    inputs.projects = co_await repositories.clients->fetchProjects();
    if (repositories.billing) {
        inputs.billingSettings = co_await repositories.billing->billingSettings();
        inputs.clientBilling = co_await repositories.billing->clientBilling();
        inputs.projectBilling = co_await repositories.billing->projectBilling();
        inputs.exportSnapshots = co_await repositories.billing->exportSnapshots(*period);
    }
    if (!repositories.segments)
        co_return keeping(items, dayReading(inputs, calendar));

    // The activity and the reviewed work are read a few days at a time and each stretch is read on
    // its own, so a long period's segments and source slices are never all in memory at once; the
    // readings are the same as from one read of the whole period.
    QList<LocalDay> ordered = inputs.days;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const LocalDay& a, const LocalDay& b) { return a.start < b.start; });
    DayReadingResult result;
    for (qsizetype from = 0; from < ordered.size(); from += kDaysPerActivityRead) {
        const QList<LocalDay> stretch = ordered.mid(from, kDaysPerActivityRead);
        const std::optional<DateInterval> interval = periodOfDays(stretch, calendar);
        if (!interval)
            continue;
        QList<ActivitySegment> segments = co_await repositories.segments->segments(*interval);
        const std::optional<DateInterval> itemsInterval =
            reviewedItemsIntervalOfStretch(stretch, segments, calendar);
        if (!itemsInterval)
            continue;
        DayReadingInputs stretchInputs = inputs;
        stretchInputs.reviewedItems =
            co_await repositories.reviewedRecords->reviewedItems(*itemsInterval);
        // Each stretch's items are let go of as soon as its days are read, when not kept.
        appendDayReadings(result,
                          keeping(items, dayReadingOfStretch(stretchInputs, stretch,
                                                             std::move(segments), calendar)));
    }
    co_return result;
}

} // namespace marrowby
