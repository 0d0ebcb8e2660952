#include "review/engine/StoredDayReading.h"

#include <QDateTime>

namespace marrowby {

namespace {

// From the earliest day's start to the end of the latest day in the calendar's zone; nothing
// without days or when the calendar cannot end the latest day.
std::optional<DateInterval> periodOf(const QList<LocalDay>& days, const CalendarContext& calendar) {
    if (days.isEmpty())
        return std::nullopt;
    Instant first = days.first().start;
    Instant last = days.first().start;
    for (const LocalDay& day : days) {
        first = std::min(first, day.start);
        last = std::max(last, day.start);
    }
    const QDate lastDate = calendar.date(last);
    if (!lastDate.isValid())
        return std::nullopt;
    const QDateTime end = lastDate.addDays(1).startOfDay(calendar.timeZone());
    if (!end.isValid())
        return std::nullopt;
    return DateInterval{first, Instant::fromDateTime(end)};
}

} // namespace

QCoro::Task<DayReadingResult> dayReading(DayReadingRepositories repositories, QList<LocalDay> days,
                                         CalendarContext calendar, DayRevisionNeed revisions) {
    const std::optional<DateInterval> period = periodOf(days, calendar);
    if (!period)
        co_return DayReadingResult{};

    DayReadingInputs inputs;
    inputs.days = std::move(days);
    inputs.revisions = revisions;
    if (repositories.segments) {
        inputs.segments = co_await repositories.segments->segments(*period);
        if (repositories.segmentReviews)
            inputs.reviews = co_await repositories.segmentReviews->fetchSegmentReviews();
        if (repositories.rules) {
            inputs.attributionRules = co_await repositories.rules->fetchAttributionRules();
            inputs.exclusionRules = co_await repositories.rules->fetchExclusionRules();
        }
    }
    inputs.reviewedItems = co_await repositories.reviewedRecords->reviewedItems(*period);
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
    co_return dayReading(inputs, calendar);
}

} // namespace marrowby
