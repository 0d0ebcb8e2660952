#include "records/model/RecordsModel.h"

#include "app/AssignIfChanged.h"
#include "app/FreedMemory.h"
#include "domain/FailureText.h"
#include "domain/LocalizedStandardOrder.h"
#include "review/engine/DayReading.h"
#include "review/engine/MultiDayReadings.h"
#include "store/ActivitySegmentRepository.h"
#include "store/AttributionRuleRepository.h"
#include "store/BillingRepository.h"
#include "store/ClientDirectoryRepository.h"
#include "store/ReviewedRecordRepository.h"
#include "store/SegmentReviewRepository.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace marrowby {

namespace {

// The readings of one stretch of days, worked out on the thread pool so that the screen stays
// responsive while a long period loads. The job holds its own copies of what it reads (Qt's
// shared lists and maps may be copied across threads) and its own time zone object. The rules'
// decisions go from one stretch to the next in `memo`, which one job at a time uses: a load
// hands the engine a stretch only once it has taken back the one before.
QFuture<DayReadingResult>
readStretchInBackground(DayReadingInputs inputs, QList<LocalDay> days,
                        QList<ActivitySegment> segments, const CalendarContext& calendar,
                        std::shared_ptr<WorkBlockBuilder::RuleMemo> memo) {
    return QtConcurrent::run([inputs = std::move(inputs), days = std::move(days),
                              segments = std::move(segments), zone = calendar.timeZone(),
                              locale = calendar.locale(), own = ownBundleIdentifier(),
                              memo = std::move(memo)]() mutable {
        const QTimeZone ownZone(zone.id());
        const CalendarContext calendar(ownZone.isValid() ? ownZone : zone, locale);
        // The screen uses each day's lines; the items (and their source slices) are not kept.
        return withoutItems(dayReadingOfStretch(inputs, std::move(days), std::move(segments),
                                                calendar, std::move(own), memo.get()));
    });
}

} // namespace

RecordsModel::RecordsModel(CalendarContext calendar, std::shared_ptr<TimeSource> timeSource,
                           QObject* parent)
    : QObject(parent), m_calendar(std::move(calendar)), m_timeSource(std::move(timeSource)) {
    const LocalDay now = today();
    m_rangeStart = periodStart(now).value_or(now);
    m_rangeEnd = now;
}

RecordsModel::~RecordsModel() = default;

QString RecordsModel::reportLoadFailure(std::exception_ptr error) {
    return failureText(error, kFailureFallback);
}

// Setters

void RecordsModel::setDays(QList<RecordsDay> days) {
    assignIfChanged(this, m_days, std::move(days), &RecordsModel::daysChanged);
}
void RecordsModel::setClients(QList<Client> clients) {
    assignIfChanged(this, m_clients, std::move(clients), &RecordsModel::clientsChanged);
}
void RecordsModel::setProjects(QList<Project> projects) {
    assignIfChanged(this, m_projects, std::move(projects), &RecordsModel::projectsChanged);
}
void RecordsModel::setBillingSettings(BillingSettings settings) {
    assignIfChanged(this, m_billingSettings, std::move(settings),
                    &RecordsModel::billingSettingsChanged);
}
void RecordsModel::setProblemMessage(std::optional<QString> message) {
    assignIfChanged(this, m_problemMessage, std::move(message),
                    &RecordsModel::problemMessageChanged);
}
void RecordsModel::setHasAnyHistory(bool has) {
    assignIfChanged(this, m_hasAnyHistory, has, &RecordsModel::hasAnyHistoryChanged);
}
void RecordsModel::setClientFilterID(const std::optional<QUuid>& id) {
    assignIfChanged(this, m_clientFilterID, id, &RecordsModel::clientFilterIDChanged);
}
void RecordsModel::setProjectFilterID(const std::optional<QUuid>& id) {
    assignIfChanged(this, m_projectFilterID, id, &RecordsModel::projectFilterIDChanged);
}
void RecordsModel::setSortOrder(const QList<RecordsSortKey>& order) {
    assignIfChanged(this, m_sortOrder, order, &RecordsModel::sortOrderChanged);
}
void RecordsModel::setSearchText(const QString& text) {
    assignIfChanged(this, m_searchText, text, &RecordsModel::searchTextChanged);
}
void RecordsModel::setSelectedDayID(const std::optional<QString>& id) {
    assignIfChanged(this, m_selectedDayID, id, &RecordsModel::selectedDayIDChanged);
}

void RecordsModel::setTotals(Decimal seconds, std::optional<Decimal> amount,
                             std::optional<Decimal> known, int unpriced) {
    if (m_totalSeconds == seconds && m_totalAmount == amount && m_totalKnownAmount == known &&
        m_totalUnpricedBillableCount == unpriced)
        return;
    m_totalSeconds = std::move(seconds);
    m_totalAmount = std::move(amount);
    m_totalKnownAmount = std::move(known);
    m_totalUnpricedBillableCount = unpriced;
    emit totalsChanged();
}

void RecordsModel::setRange(LocalDay start, LocalDay end) {
    if (m_rangeStart == start && m_rangeEnd == end)
        return;
    m_rangeStart = std::move(start);
    m_rangeEnd = std::move(end);
    emit rangeChanged();
}

// Load

QCoro::Task<> RecordsModel::load() {
    QPointer<RecordsModel> self(this);
    const RecordsStores stores = m_stores;
    if (!stores.hasReviewStore() || !stores.billing) {
        setDays({});
        co_return;
    }
    const quint64 generation = ++m_loadGeneration;
    const LocalDay rangeStart = m_rangeStart;
    const LocalDay rangeEnd = m_rangeEnd;
    const CalendarContext calendar = m_calendar;
    const LocalDay& first = rangeEnd.start < rangeStart.start ? rangeEnd : rangeStart;
    const LocalDay& last = rangeEnd.start < rangeStart.start ? rangeStart : rangeEnd;
    const QDate lastDate = calendar.date(last.start);
    if (!lastDate.isValid())
        co_return;
    const QDateTime end = lastDate.addDays(1).startOfDay(calendar.timeZone());
    if (!end.isValid())
        co_return;
    const DateInterval interval{first.start, Instant::fromDateTime(end)};

    const QList<LocalDay> days = localDaysBetween(first, last, calendar);
    // Noted before the first read, so a write committed while this load reads counts as newer
    // than what it keeps. Without activity to read there is nothing worth keeping.
    const StoreWriteCounts writes = committedStoreWriteCounts();
    // The cache, not the model, for the whole load: a model may be given another meanwhile.
    const std::shared_ptr<RecordsReadingCache> cache = m_cache;
    if (stores.segments)
        cache->update({stores.segments, stores.directory, stores.rules, stores.segmentReviews,
                       stores.reviewed, stores.billing},
                      QString::fromLatin1(calendar.timeZone().id()), writes);
    else
        cache->clear();
    // The review store's reads run as their own task, beside the activity's reads, each store on
    // its own thread.
    QCoro::Task<std::optional<ReviewedReading>> reviewed =
        readReviewed(stores, interval, days, self, generation);
    std::optional<QString> failure;
    try {
        QCoro::Task<> period = readPeriod(stores, interval, days, calendar, generation, rangeStart,
                                          rangeEnd, writes, cache, reviewed);
        co_await period;
    } catch (...) {
        failure = reportLoadFailure(std::current_exception());
    }
    if (failure && self && isCurrentLoad(generation, rangeStart, rangeEnd))
        setProblemMessage(std::move(failure));
    // Nothing a load starts outlives it: a load that failed or was overtaken before it took the
    // review store's reads still waits for them (they stop at their next step once a newer load
    // has begun).
    if (!reviewed.isReady()) {
        try {
            co_await reviewed;
        } catch (const std::exception&) {
            // Reported above, or of no interest to a newer load.
        }
    }
    // A long period's activity passed through in stretches and has all been let go of.
    releaseFreedMemory();
}

QCoro::Task<> RecordsModel::readPeriod(RecordsStores stores, DateInterval interval,
                                       QList<LocalDay> days, CalendarContext calendar,
                                       quint64 generation, LocalDay rangeStart, LocalDay rangeEnd,
                                       StoreWriteCounts writes,
                                       std::shared_ptr<RecordsReadingCache> cache,
                                       QCoro::Task<std::optional<ReviewedReading>>& reviewedTask) {
    QPointer<RecordsModel> self(this);
    auto current = [&] { return self && isCurrentLoad(generation, rangeStart, rangeEnd); };
    std::optional<ReviewedReading> reviewed;

    bool hasRecordedRange = false;
    if (stores.segments) {
        hasRecordedRange = (co_await stores.segments->recordedRange()).has_value();
        if (!current())
            co_return;
    }

    // The days the cache does not hold are read, in runs of consecutive days a few days at a
    // time (a stretch). Once the review store's reads are in, each stretch's days are read by the
    // engine on the thread pool while the store reads the next stretch, so a year's segments are
    // never all in memory at once. The readings are the same as from one read of the whole
    // period. At most three stretches' activity is in memory at once: one in the engine's hands,
    // one read and waiting for it (and for its reviewed work), and the next being read. The store
    // starts the next read as soon as a stretch arrives, so it never waits for the engine's
    // hand-back, the stretch's reviewed work or the fold of the readings: on two processors those
    // waits left both idle between stretches. A stretch goes to the engine once the engine has
    // handed back the one before, whose readings are folded in.
    struct Stretch {
        QList<LocalDay> days;
        DateInterval interval;
    };
    QList<Stretch> stretches;
    if (stores.segments) {
        for (qsizetype i = 0; i < days.size(); ++i) {
            if (cache->find(days[i].id()))
                continue;
            const bool continues = !stretches.isEmpty() &&
                                   stretches.last().days.size() < kDaysPerActivityRead &&
                                   stretches.last().days.last() == days[i - 1];
            if (!continues)
                stretches.append(Stretch{{}, {}});
            stretches.last().days.append(days[i]);
        }
        for (Stretch& stretch : stretches) {
            const std::optional<DateInterval> period = periodOfDays(stretch.days, calendar);
            stretch.interval =
                DateInterval{stretch.days.first().start, period ? period->end : interval.end};
        }
    }
    // The days worked out by this load, as the cache keeps them.
    QHash<QString, RecordsReadingCache::Day> worked;
    // The stretch the engine works on, and what its days' readings depend on.
    std::optional<QFuture<DayReadingResult>> inEngine;
    const auto ruleMemo = std::make_shared<WorkBlockBuilder::RuleMemo>();
    qsizetype engineStretch = -1;
    DateInterval engineReach;
    // The readings of a stretch the engine handed back, with what they depend on.
    struct HandedBack {
        qsizetype stretch;
        DateInterval reach;
        DayReadingResult readings;
    };
    auto fold = [&](HandedBack back) {
        const Stretch& stretch = stretches[back.stretch];
        for (const LocalDay& day : stretch.days)
            worked.insert(day.id(), RecordsReadingCache::Day{back.reach, std::nullopt});
        for (const ReviewedDayReading& reading : std::as_const(back.readings.readings)) {
            RecordsReading day{reading, mergedDayLines(reading.lines)};
            day.reading.lines = {};
            worked[reading.day.id()] = RecordsReadingCache::Day{back.reach, std::move(day)};
        }
    };
    // The engine's stretch, to be awaited; the engine holds none after it.
    auto fromEngine = [&] { return *std::exchange(inEngine, std::nullopt); };
    auto handedBack = [&](DayReadingResult readings) {
        return HandedBack{engineStretch, engineReach, std::move(readings)};
    };
    if (!stretches.isEmpty()) {
        const qsizetype stretchCount = stretches.size();
        QCoro::Task<QList<ActivitySegment>> pending =
            stores.segments->segments(stretches.first().interval);
        for (qsizetype at = 0; at < stretchCount; ++at) {
            QList<ActivitySegment> segments = co_await pending;
            if (!current())
                co_return;
            if (const qsizetype next = at + 1; next < stretchCount)
                pending = stores.segments->segments(stretches[next].interval);
            // A stretch the engine has already finished is folded in at once.
            if (inEngine && inEngine->isFinished()) {
                DayReadingResult readings = co_await fromEngine();
                if (!current())
                    co_return;
                fold(handedBack(std::move(readings)));
            }
            const QList<LocalDay>& stretchDays = stretches[at].days;
            // The time the stretch's segments cover, walked once here: the store's thread made
            // them, so every segment this thread reads comes from the other processor's cache.
            const std::optional<DateInterval> span = segmentSpan(segments);
            // The stretch's reviewed work alone, not the period's: a year holds hundreds of
            // thousands of source slices.
            QList<ReviewedWorkItem> items;
            if (const std::optional<DateInterval> itemsInterval =
                    reviewedItemsIntervalOfStretch(stretchDays, span, calendar)) {
                items = co_await stores.reviewed->reviewedItems(*itemsInterval);
                if (!current())
                    co_return;
            }
            if (!reviewed) {
                reviewed = co_await reviewedTask;
                if (!reviewed || !current())
                    co_return;
                takeReviewed(reviewed->inputs, hasRecordedRange || reviewed->hasReviewedItems);
            }
            // The stretch before goes to the engine's hands first and is folded in after, so
            // the engine does not wait for the fold.
            std::optional<HandedBack> before;
            if (inEngine) {
                DayReadingResult readings = co_await fromEngine();
                if (!current())
                    co_return;
                before = handedBack(std::move(readings));
            }
            // What the stretch's readings depend on: its days and the time its segments cover.
            engineStretch = at;
            engineReach = span ? spanning(stretches[at].interval, *span) : stretches[at].interval;
            DayReadingInputs inputs = reviewed->inputs;
            inputs.reviewedItems = std::move(items);
            inEngine = readStretchInBackground(std::move(inputs), stretchDays, std::move(segments),
                                               calendar, ruleMemo);
            if (before)
                fold(std::move(*before));
        }
        if (inEngine) {
            DayReadingResult readings = co_await fromEngine();
            if (!current())
                co_return;
            fold(handedBack(std::move(readings)));
        }
    }
    if (!reviewed) {
        reviewed = co_await reviewedTask;
        if (!reviewed || !current())
            co_return;
        takeReviewed(reviewed->inputs, hasRecordedRange || reviewed->hasReviewedItems);
    }
    const DayReadingInputs& inputs = reviewed->inputs;

    // The readings in day order: worked out now, or kept from an earlier load.
    QList<RecordsReading> kept;
    if (stores.segments) {
        for (const LocalDay& day : std::as_const(days)) {
            const QString key = day.id();
            const auto found = worked.constFind(key);
            const RecordsReadingCache::Day* read =
                found != worked.cend() ? &found.value() : cache->find(key);
            if (read && read->reading)
                kept.append(*read->reading);
        }
    } else {
        const DayReadingResult read = withoutItems(dayReading(inputs, calendar));
        for (const ReviewedDayReading& reading : read.readings) {
            RecordsReading day{reading, mergedDayLines(reading.lines)};
            day.reading.lines = {};
            kept.append(std::move(day));
        }
    }
    // Of two readings of one day, the first is kept.
    m_readings.clear();
    m_readings.reserve(kept.size());
    for (RecordsReading& day : kept) {
        const QString key = day.reading.day.id();
        if (!m_readings.contains(key))
            m_readings.insert(key, std::move(day));
    }
    kept.clear();
    if (stores.segments) {
        QList<QString> period;
        period.reserve(days.size());
        for (const LocalDay& day : std::as_const(days))
            period.append(day.id());
        cache->keep(std::move(worked), writes, period);
    }

    // The newest export of each read day, and every export of it, newest first: export records
    // are read afresh at every load.
    m_latestExportByDay.clear();
    for (auto it = m_readings.cbegin(); it != m_readings.cend(); ++it) {
        for (const ExportSnapshot& snapshot : std::as_const(inputs.exportSnapshots)) {
            if (snapshot.coversDay(it.key())) {
                m_latestExportByDay.insert(it.key(), snapshot);
                break;
            }
        }
    }
    m_snapshotsByDay.clear();
    for (const ExportSnapshot& snapshot : std::as_const(inputs.exportSnapshots)) {
        QSet<QString> added;
        for (const ExportDayRevision& revision : snapshot.days) {
            if (m_readings.contains(revision.dayID) && !added.contains(revision.dayID)) {
                added.insert(revision.dayID);
                m_snapshotsByDay[revision.dayID].append(snapshot);
            }
        }
    }
    for (QList<ExportSnapshot>& list : m_snapshotsByDay) {
        std::stable_sort(list.begin(), list.end(),
                         [](const ExportSnapshot& a, const ExportSnapshot& b) {
                             return b.createdAt < a.createdAt;
                         });
    }
    applyFilters();
}

bool RecordsModel::isCurrentLoad(quint64 generation, const LocalDay& rangeStart,
                                 const LocalDay& rangeEnd) const {
    // Only the newest load for the model's current period may store what it read: an older
    // load, or one whose period has since changed, would put another period's days on screen.
    return m_loadGeneration == generation && m_rangeStart == rangeStart && m_rangeEnd == rangeEnd;
}

QCoro::Task<std::optional<RecordsModel::ReviewedReading>>
RecordsModel::readReviewed(RecordsStores stores, DateInterval interval, QList<LocalDay> days,
                           QPointer<RecordsModel> self, quint64 generation) {
    // A newer load makes the rest of these reads pointless.
    auto overtaken = [&] { return !self || self->m_loadGeneration != generation; };
    ReviewedReading reading;
    DayReadingInputs& inputs = reading.inputs;
    inputs.clients = co_await stores.directory->fetchClients();
    if (overtaken())
        co_return std::nullopt;
    inputs.projects = co_await stores.directory->fetchProjects();
    if (overtaken())
        co_return std::nullopt;
    inputs.attributionRules = co_await stores.rules->fetchAttributionRules();
    if (overtaken())
        co_return std::nullopt;
    inputs.exclusionRules = co_await stores.rules->fetchExclusionRules();
    if (overtaken())
        co_return std::nullopt;
    inputs.reviews = co_await stores.segmentReviews->fetchSegmentReviews();
    if (overtaken())
        co_return std::nullopt;
    // With activity to read, each stretch's reading reads its own reviewed work.
    if (!stores.segments) {
        inputs.reviewedItems = co_await stores.reviewed->reviewedItems(interval);
        if (overtaken())
            co_return std::nullopt;
    }
    inputs.billingSettings = co_await stores.billing->billingSettings();
    if (overtaken())
        co_return std::nullopt;
    inputs.clientBilling = co_await stores.billing->clientBilling();
    if (overtaken())
        co_return std::nullopt;
    inputs.projectBilling = co_await stores.billing->projectBilling();
    if (overtaken())
        co_return std::nullopt;
    inputs.exportSnapshots = co_await stores.billing->exportSnapshots(interval);
    if (overtaken())
        co_return std::nullopt;

    inputs.days = std::move(days);
    // The period's approvals, matched by the day's key text, in one read: a year asked for day
    // by day waits on the review store's thread and back 365 times before its first reading.
    QSet<QString> periodDays;
    periodDays.reserve(inputs.days.size());
    for (const LocalDay& day : std::as_const(inputs.days))
        periodDays.insert(day.id());
    const QList<ReviewedDayApproval> approvals = co_await stores.reviewed->approvals();
    if (overtaken())
        co_return std::nullopt;
    for (const ReviewedDayApproval& approval : approvals) {
        const QString key = approval.day.id();
        if (periodDays.contains(key) && !inputs.approvals.contains(key))
            inputs.approvals.insert(key, approval);
    }
    reading.hasReviewedItems = co_await stores.reviewed->hasReviewedItems();
    if (overtaken())
        co_return std::nullopt;
    co_return reading;
}

void RecordsModel::takeReviewed(const DayReadingInputs& inputs, bool hasAnyHistory) {
    setClients(inputs.clients);
    setProjects(inputs.projects);
    setBillingSettings(inputs.billingSettings);
    setProblemMessage(std::nullopt);
    setHasAnyHistory(hasAnyHistory);
}

// Filtering

std::optional<RecordsDay> RecordsModel::makeDay(const RecordsReading& kept, bool hasFilter) const {
    const ReviewedDayReading& reading = kept.reading;
    RecordsDay day;
    day.totals = combineDayLines(kept.lines, reading.currency, m_clientFilterID, m_projectFilterID);
    if (hasFilter && day.totals.lineCount == 0)
        return std::nullopt;
    const QString key = reading.day.id();
    day.day = reading.day;
    day.isReady = reading.isReady;
    day.revision = reading.revision;
    if (m_billingSettings.currency)
        day.currencyCode = m_billingSettings.currency->code();

    day.state = reading.isReady ? RecordsDayState::readyToBill : RecordsDayState::needsReview;
    const auto latest = m_latestExportByDay.constFind(key);
    if (latest != m_latestExportByDay.cend()) {
        day.lastExportedAt = latest->createdAt;
        switch (latest->dayExportStatus(key, reading.revision.value)) {
        case ExportDayStatus::exported:
            day.state = RecordsDayState::exported;
            break;
        case ExportDayStatus::changedSinceExport:
            day.state = RecordsDayState::changedSinceExport;
            break;
        case ExportDayStatus::notCovered:
            break;
        }
    }

    auto passes = [this](const ReviewedDayLine& line) {
        if (m_clientFilterID && line.clientID != m_clientFilterID)
            return false;
        if (m_projectFilterID && line.projectID != m_projectFilterID)
            return false;
        return true;
    };

    struct Group {
        RecordsAccountTotal::Account account;
        Decimal billedSeconds;
        Decimal amount;
        bool everyBillablePriced = true;
    };
    QList<Group> groups;
    QHash<QString, qsizetype> groupIndex;
    Decimal notReviewedSeconds;
    for (const MergedDayLine& merged : kept.lines) {
        const ReviewedDayLine& line = merged.line;
        if (!passes(line))
            continue;
        if (line.clientName && !day.clientNames.contains(*line.clientName))
            day.clientNames.append(*line.clientName);
        if (!line.isReviewed) {
            notReviewedSeconds += line.billedSeconds;
            continue;
        }
        const QString groupKey = line.clientName.value_or(QString()) + QChar(0x0001) +
                                 line.projectName.value_or(QString());
        auto found = groupIndex.constFind(groupKey);
        if (found == groupIndex.cend()) {
            found = groupIndex.insert(groupKey, groups.size());
            Group group;
            group.account =
                RecordsAccountTotal::Account::reviewed(line.clientName, line.projectName);
            groups.append(std::move(group));
        }
        Group& group = groups[*found];
        group.billedSeconds += line.billedSeconds;
        if (line.isBillable) {
            if (line.amount)
                group.amount += *line.amount;
            else
                group.everyBillablePriced = false;
        }
    }
    for (const Group& group : std::as_const(groups)) {
        std::optional<Decimal> amount;
        if (group.everyBillablePriced && day.currencyCode)
            amount = group.amount;
        day.accountTotals.append(RecordsAccountTotal{group.account, group.billedSeconds, amount});
    }
    if (notReviewedSeconds > Decimal())
        day.accountTotals.append(RecordsAccountTotal{RecordsAccountTotal::Account::notReviewed(),
                                                     notReviewedSeconds, std::nullopt});

    const auto snapshots = m_snapshotsByDay.constFind(key);
    if (snapshots != m_snapshotsByDay.cend()) {
        for (const ExportSnapshot& snapshot : *snapshots)
            day.exportHistory.append(
                RecordsExportEntry{snapshot.id, snapshot.createdAt, snapshot.format});
    }
    return day;
}

void RecordsModel::applyFilters() {
    const bool hasFilter = hasActiveFilters();
    const QString query = m_searchText.trimmed().toLower();

    QList<RecordsDay> days;
    days.reserve(m_readings.size());
    for (const RecordsReading& reading : std::as_const(m_readings)) {
        if (std::optional<RecordsDay> day = makeDay(reading, hasFilter))
            days.append(std::move(*day));
    }
    sortRecordsDays(days, m_sortOrder);
    if (!query.isEmpty()) {
        days.removeIf(
            [&query](const RecordsDay& day) { return !day.searchText().contains(query); });
    }

    Decimal seconds;
    int unpriced = 0;
    std::optional<Decimal> known;
    QSet<QString> currencies;
    for (const RecordsDay& day : std::as_const(days)) {
        seconds += day.totals.billedSeconds;
        unpriced += day.totals.unpricedBillableCount;
        if (day.totals.knownAmount)
            known = known.value_or(Decimal()) + *day.totals.knownAmount;
        if (day.currencyCode)
            currencies.insert(*day.currencyCode);
    }
    std::optional<Decimal> total;
    if (known && unpriced == 0 && currencies.size() <= 1 && m_billingSettings.currency)
        total = known;

    std::optional<QString> selection = m_selectedDayID;
    if (selection && std::none_of(days.cbegin(), days.cend(),
                                  [&](const RecordsDay& day) { return day.id() == *selection; }))
        selection.reset();
    if (!selection && !days.isEmpty())
        selection = days.first().id();

    setDays(std::move(days));
    setTotals(std::move(seconds), std::move(total), std::move(known), unpriced);
    setSelectedDayID(selection);
}

// Derived state

void RecordsModel::chooseClient(const std::optional<QUuid>& clientID) {
    setClientFilterID(clientID);
    setProjectFilterID(std::nullopt);
    applyFilters();
}

std::optional<RecordsDay> RecordsModel::selectedDay() const {
    if (!m_selectedDayID)
        return std::nullopt;
    for (const RecordsDay& day : m_days) {
        if (day.id() == *m_selectedDayID)
            return day;
    }
    return std::nullopt;
}

bool RecordsModel::showsAmountColumn() const {
    return std::any_of(m_days.cbegin(), m_days.cend(),
                       [](const RecordsDay& day) { return day.totals.knownAmount.has_value(); });
}

RecordsContentState RecordsModel::contentState() const {
    if (!m_days.isEmpty())
        return RecordsContentState::list;
    return m_hasAnyHistory ? RecordsContentState::noMatches : RecordsContentState::noHistory;
}

QList<Project> RecordsModel::projectChoices() const {
    QList<Project> choices;
    for (const Project& project : m_projects) {
        if (!m_clientFilterID || project.clientID == *m_clientFilterID)
            choices.append(project);
    }
    std::stable_sort(choices.begin(), choices.end(), [](const Project& a, const Project& b) {
        return localizedStandardCompare(a.name, b.name) < 0;
    });
    return choices;
}

// Texts

RecordsAmountSummary RecordsModel::amountSummary() const {
    return recordsAmountSummary(m_billingSettings.currency.has_value(), m_totalAmount,
                                m_totalKnownAmount, m_totalUnpricedBillableCount);
}

QString RecordsModel::amountText(const RecordsAmountSummary& summary,
                                 const std::optional<QString>& currencyCode) const {
    return recordsAmountText(summary, currencyCode, m_totalUnpricedBillableCount);
}

QString RecordsModel::footerSummary() const {
    std::optional<QString> code;
    if (m_billingSettings.currency)
        code = m_billingSettings.currency->code();
    return recordsFooterText(m_days.size(), m_totalSeconds, amountSummary(), code,
                             m_totalUnpricedBillableCount);
}

} // namespace marrowby
