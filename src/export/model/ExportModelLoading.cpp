#include "export/model/ExportModel.h"

#include "app/FreedMemory.h"
#include "review/engine/DayReading.h"
#include "review/engine/MultiDayReadings.h"

#include <QDateTime>
#include <QSet>
#include <functional>

namespace marrowby {

bool ExportModel::hasReviewStore() const {
    return m_stores.clients && m_stores.rules && m_stores.segmentReviews &&
           m_stores.reviewedRecords;
}

QCoro::Task<void> ExportModel::load() {
    const std::shared_ptr<ExportModel> self = shared_from_this();
    co_await loadPeriod();
    // The period's activity was read a few days at a time and has all been let go of.
    releaseFreedMemory();
}

QCoro::Task<ExportModel::LoadOutcome> ExportModel::loadPeriod() {
    const std::shared_ptr<ExportModel> self = shared_from_this();
    if (!hasReviewStore() || !m_stores.billing)
        co_return LoadOutcome::endedEarly;
    const quint64 generation = ++m_loadGeneration;
    const DayReadingRepositories stores = m_stores;

    const bool endFirst = m_rangeEnd.start < m_rangeStart.start;
    const LocalDay earlier = endFirst ? m_rangeEnd : m_rangeStart;
    const LocalDay later = endFirst ? m_rangeStart : m_rangeEnd;
    const QDate lastDate = m_calendarContext.date(later.start);
    const QDateTime end = lastDate.isValid()
                              ? lastDate.addDays(1).startOfDay(m_calendarContext.timeZone())
                              : QDateTime();
    if (!end.isValid())
        co_return LoadOutcome::endedEarly;
    const DateInterval interval{earlier.start, Instant::fromDateTime(end)};

    DayReadingInputs read;
    DayReadingResult readingResult;
    // One read after another; each awaited before the next. The lambdas live in this frame
    // until the last of them has ended.
    const std::function<QCoro::Task<void>()> reads[] = {
        [&]() -> QCoro::Task<void> { read.clients = co_await stores.clients->fetchClients(); },
        [&]() -> QCoro::Task<void> { read.projects = co_await stores.clients->fetchProjects(); },
        [&]() -> QCoro::Task<void> {
            read.attributionRules = co_await stores.rules->fetchAttributionRules();
        },
        [&]() -> QCoro::Task<void> {
            read.exclusionRules = co_await stores.rules->fetchExclusionRules();
        },
        [&]() -> QCoro::Task<void> {
            read.reviews = co_await stores.segmentReviews->fetchSegmentReviews();
        },
        [&]() -> QCoro::Task<void> {
            // With activity to read, each stretch's reading below reads its own reviewed work.
            if (!stores.segments)
                read.reviewedItems = co_await stores.reviewedRecords->reviewedItems(interval);
        },
        [&]() -> QCoro::Task<void> {
            read.billingSettings = co_await stores.billing->billingSettings();
        },
        [&]() -> QCoro::Task<void> {
            read.clientBilling = co_await stores.billing->clientBilling();
        },
        [&]() -> QCoro::Task<void> {
            read.projectBilling = co_await stores.billing->projectBilling();
        },
    };
    try {
        for (const auto& step : reads) {
            co_await step();
            if (generation != m_loadGeneration)
                co_return LoadOutcome::overtaken;
        }

        // The day list follows the range as it stands now, after the reads.
        read.days = localDaysBetween(m_rangeStart, m_rangeEnd, m_calendarContext);
        for (const LocalDay& day : read.days) {
            const std::optional<ReviewedDayApproval> approval =
                co_await stores.reviewedRecords->approval(day);
            if (generation != m_loadGeneration)
                co_return LoadOutcome::overtaken;
            if (approval)
                read.approvals.insert(day.id(), *approval);
        }
        // The activity and the reviewed work are read a few days at a time, each stretch with the
        // reviewed work that can cover it, so a long range's segments are never all in memory
        // at once; the readings are the same as from one read of the range.
        if (stores.segments) {
            for (qsizetype from = 0; from < read.days.size(); from += kDaysPerActivityRead) {
                const QList<LocalDay> days = read.days.mid(from, kDaysPerActivityRead);
                const QDate last = m_calendarContext.date(days.last().start);
                const QDateTime stretchEnd =
                    last.isValid() ? last.addDays(1).startOfDay(m_calendarContext.timeZone())
                                   : QDateTime();
                if (!stretchEnd.isValid())
                    continue;
                QList<ActivitySegment> segments = co_await stores.segments->segments(
                    DateInterval{days.first().start, Instant::fromDateTime(stretchEnd)});
                if (generation != m_loadGeneration)
                    co_return LoadOutcome::overtaken;
                DayReadingInputs stretch = read;
                if (const std::optional<DateInterval> itemsInterval =
                        reviewedItemsIntervalOfStretch(days, segments, m_calendarContext)) {
                    stretch.reviewedItems =
                        co_await stores.reviewedRecords->reviewedItems(*itemsInterval);
                    if (generation != m_loadGeneration)
                        co_return LoadOutcome::overtaken;
                }
                appendDayReadings(
                    readingResult,
                    dayReadingOfStretch(stretch, days, std::move(segments), m_calendarContext));
            }
        } else {
            readingResult = dayReading(read, m_calendarContext);
        }
    } catch (...) {
        if (generation != m_loadGeneration)
            co_return LoadOutcome::overtaken;
        setProblemMessage(failureMessage(std::current_exception()));
        co_return LoadOutcome::failed;
    }

    const QList<ReviewedDayReading> readings = std::move(readingResult.readings);

    // Everything below lands together, without a suspension, so no view sees half a load.
    setClients(read.clients);
    setProjects(read.projects);
    m_clientsByID.clear();
    for (const Client& client : read.clients)
        m_clientsByID.insert(client.id, client);
    m_projectsByID.clear();
    for (const Project& project : read.projects)
        m_projectsByID.insert(project.id, project);
    setBillingSettings(read.billingSettings);
    m_clientBilling = read.clientBilling;
    m_projectBilling = read.projectBilling;

    QList<ExportDayInput> inputs;
    QSet<QUuid> clientIDs;
    bool hasRates = false;
    for (const ReviewedDayReading& reading : readings) {
        inputs.append(ExportDayInput{reading.day, reading.revision, reading.isReady, reading.items,
                                     reading.notReadyReason});
        for (const ReviewedDayLine& line : reading.lines) {
            if (line.clientID)
                clientIDs.insert(*line.clientID);
            if (line.isReviewed && line.isBillable && line.amount)
                hasRates = true;
        }
    }
    m_inputs = inputs;
    setCoversMultipleClients(clientIDs.size() > 1);
    setHasRates(hasRates);
    setProblemMessage(std::nullopt);
    if (!m_hasAppliedFieldDefaults) {
        m_hasAppliedFieldDefaults = true;
        setFields(modeDefaults(m_mode));
    }
    rebuildPreview();
    co_return LoadOutcome::applied;
}

} // namespace marrowby
