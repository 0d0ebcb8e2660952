#pragma once

#include "billing/BillingSettings.h"
#include "billing/ExportSnapshot.h"
#include "domain/Client.h"
#include "domain/DateInterval.h"
#include "domain/LocalDay.h"
#include "domain/Project.h"
#include "records/model/RecordsColumns.h"
#include "records/model/RecordsDay.h"
#include "records/model/RecordsPeriodPreset.h"
#include "records/model/RecordsReadingCache.h"
#include "records/model/RecordsTexts.h"
#include "review/engine/DayReading.h"
#include "review/engine/MultiDayReadings.h"
#include "review/engine/ReviewedDayReading.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <memory>
#include <optional>

namespace marrowby {

class ActivitySegmentRepository;
class AttributionRuleRepository;
class BillingRepository;
class ClientDirectoryRepository;
class ReviewedRecordRepository;
class SegmentReviewRepository;

// The stores the records model reads. The review store is four repositories at once; the
// model reads it only when all four are there.
struct RecordsStores {
    std::shared_ptr<ActivitySegmentRepository> segments; // optional
    std::shared_ptr<ClientDirectoryRepository> directory;
    std::shared_ptr<AttributionRuleRepository> rules;
    std::shared_ptr<SegmentReviewRepository> segmentReviews;
    std::shared_ptr<ReviewedRecordRepository> reviewed;
    std::shared_ptr<BillingRepository> billing;

    bool hasReviewStore() const { return directory && rules && segmentReviews && reviewed; }
};

enum class RecordsContentState { noHistory, noMatches, list };

// The Records screen's model: the period, filters, search, sort order and selection, the day
// readings of the period with their export history, and the listed days with their totals.
//
// Setters only store and notify on change; the listed days are rebuilt by `applyFilters`,
// which the screen calls after each filter, search or sort change and every load ends with.
class RecordsModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kFailureFallback =
        QStringLiteral("Reviewed history could not be read from the local store.");

    // Today comes from `timeSource`; the period starts as this month up to today.
    RecordsModel(CalendarContext calendar, std::shared_ptr<TimeSource> timeSource,
                 QObject* parent = nullptr);
    ~RecordsModel() override;

    // Observed state.
    const QList<RecordsDay>& days() const { return m_days; }
    const QList<Client>& clients() const { return m_clients; }
    const QList<Project>& projects() const { return m_projects; }
    const BillingSettings& billingSettings() const { return m_billingSettings; }
    const Decimal& totalSeconds() const { return m_totalSeconds; }
    const std::optional<Decimal>& totalAmount() const { return m_totalAmount; }
    const std::optional<Decimal>& totalKnownAmount() const { return m_totalKnownAmount; }
    int totalUnpricedBillableCount() const { return m_totalUnpricedBillableCount; }
    const std::optional<QString>& problemMessage() const { return m_problemMessage; }
    const LocalDay& rangeStart() const { return m_rangeStart; }
    const LocalDay& rangeEnd() const { return m_rangeEnd; }
    const std::optional<QUuid>& clientFilterID() const { return m_clientFilterID; }
    const std::optional<QUuid>& projectFilterID() const { return m_projectFilterID; }
    const QList<RecordsSortKey>& sortOrder() const { return m_sortOrder; }
    const QString& searchText() const { return m_searchText; }
    bool hasAnyHistory() const { return m_hasAnyHistory; }
    const std::optional<QString>& selectedDayID() const { return m_selectedDayID; }

    void setClientFilterID(const std::optional<QUuid>& id);
    void setProjectFilterID(const std::optional<QUuid>& id);
    void setSortOrder(const QList<RecordsSortKey>& order);
    void setSearchText(const QString& text);
    void setSelectedDayID(const std::optional<QString>& id);

    // Not observed.
    void setStores(RecordsStores stores) { m_stores = std::move(stores); }
    // The day readings kept from earlier loads, shared with the screens before this one; a
    // model starts with a cache of its own.
    void shareReadingCache(std::shared_ptr<RecordsReadingCache> cache) {
        m_cache = std::move(cache);
    }
    const CalendarContext& calendarContext() const { return m_calendar; }
    const QHash<QString, RecordsReading>& readings() const { return m_readings; }
    const QHash<QString, ExportSnapshot>& latestExportByDay() const { return m_latestExportByDay; }
    const QHash<QString, QList<ExportSnapshot>>& snapshotsByDay() const { return m_snapshotsByDay; }

    // Reads the period from the store and ends with applyFilters. Never throws: a failure ends
    // in problemMessage and leaves the last list in place. A load overtaken by a newer one, or
    // whose period is no longer the model's, stores nothing. The readings of days nothing has
    // changed since an earlier load are taken from that load (RecordsReadingCache).
    QCoro::Task<> load();
    // Rebuilds the listed days, the totals and the selection from the loaded readings.
    void applyFilters();
    // Filters by one client (or by none): a project filter goes with it, and the days are
    // listed again.
    void chooseClient(const std::optional<QUuid>& clientID);
    // The listed day for one reading under the current filters; none when filtered out.
    std::optional<RecordsDay> makeDay(const RecordsReading& reading, bool hasFilter) const;

    std::optional<RecordsDay> selectedDay() const;
    bool showsAmountColumn() const;
    bool hasActiveFilters() const { return m_clientFilterID || m_projectFilterID; }
    // Export needs listed days.
    bool canExport() const { return !m_days.isEmpty(); }
    // The Project filter has something to offer: a chosen client, or any project at all.
    bool offersProjectFilter() const { return m_clientFilterID || !m_projects.isEmpty(); }
    RecordsContentState contentState() const;
    // The projects the Project filter offers: of the chosen client only, by name.
    QList<Project> projectChoices() const;

    // Periods. Each sets the range and clears the selection at once, then reloads.
    LocalDay today() const;
    std::optional<LocalDay> periodStart(const LocalDay& day) const;
    std::optional<std::pair<LocalDay, LocalDay>> yearRange(const LocalDay& day) const;
    QCoro::Task<> showThisMonth();
    QCoro::Task<> showLastMonth();
    QCoro::Task<> showThisYear();
    QCoro::Task<> showCustomRange(LocalDay first, LocalDay second);
    RecordsPeriodPreset periodPreset() const;

    // Texts.
    RecordsAmountSummary amountSummary() const;
    QString amountText(const RecordsAmountSummary& summary,
                       const std::optional<QString>& currencyCode) const;
    QString footerSummary() const;

    // What a failed load reads as: the store's own sentence, else the fixed one.
    static QString reportLoadFailure(std::exception_ptr error);

signals:
    void daysChanged();
    void clientsChanged();
    void projectsChanged();
    void billingSettingsChanged();
    void totalsChanged();
    void problemMessageChanged();
    void rangeChanged();
    void clientFilterIDChanged();
    void projectFilterIDChanged();
    void sortOrderChanged();
    void searchTextChanged();
    void hasAnyHistoryChanged();
    void selectedDayIDChanged();

private:
    // What a load reads from the review store: everything the day readings need but the
    // activity, and whether any reviewed work is stored at all.
    struct ReviewedReading {
        DayReadingInputs inputs;
        bool hasReviewedItems = false;
    };
    // The review store's reads of a load, one after the other; nothing once a newer load has
    // started.
    static QCoro::Task<std::optional<ReviewedReading>>
    readReviewed(RecordsStores stores, DateInterval interval, QList<LocalDay> days,
                 QPointer<RecordsModel> self, quint64 generation);
    // The rest of a load once its review store's reads have started as `reviewedTask`: the
    // activity, the readings and what the screen shows of them. Throws what a read throws.
    QCoro::Task<> readPeriod(RecordsStores stores, DateInterval interval, QList<LocalDay> days,
                             CalendarContext calendar, quint64 generation, LocalDay rangeStart,
                             LocalDay rangeEnd, StoreWriteCounts writes,
                             std::shared_ptr<RecordsReadingCache> cache,
                             QCoro::Task<std::optional<ReviewedReading>>& reviewedTask);
    bool isCurrentLoad(quint64 generation, const LocalDay& rangeStart,
                       const LocalDay& rangeEnd) const;
    // Shows what the review store's reads found.
    void takeReviewed(const DayReadingInputs& inputs, bool hasAnyHistory);

    void setDays(QList<RecordsDay> days);
    void setClients(QList<Client> clients);
    void setProjects(QList<Project> projects);
    void setBillingSettings(BillingSettings settings);
    void setProblemMessage(std::optional<QString> message);
    void setHasAnyHistory(bool has);
    void setTotals(Decimal seconds, std::optional<Decimal> amount, std::optional<Decimal> known,
                   int unpriced);
    void setRange(LocalDay start, LocalDay end);
    std::optional<LocalDay> lastDayOfMonth(const LocalDay& first) const;
    std::optional<std::pair<LocalDay, LocalDay>> lastMonthRange() const;
    LocalDay dayOfDate(const QDate& date) const;

    CalendarContext m_calendar;
    std::shared_ptr<TimeSource> m_timeSource;
    RecordsStores m_stores;
    QList<RecordsDay> m_days;
    QList<Client> m_clients;
    QList<Project> m_projects;
    BillingSettings m_billingSettings;
    Decimal m_totalSeconds;
    std::optional<Decimal> m_totalAmount;
    std::optional<Decimal> m_totalKnownAmount;
    int m_totalUnpricedBillableCount = 0;
    std::optional<QString> m_problemMessage;
    LocalDay m_rangeStart;
    LocalDay m_rangeEnd;
    std::optional<QUuid> m_clientFilterID;
    std::optional<QUuid> m_projectFilterID;
    QList<RecordsSortKey> m_sortOrder = defaultRecordsSortOrder();
    QString m_searchText;
    bool m_hasAnyHistory = false;
    std::optional<QString> m_selectedDayID;
    QHash<QString, RecordsReading> m_readings;
    QHash<QString, ExportSnapshot> m_latestExportByDay;
    QHash<QString, QList<ExportSnapshot>> m_snapshotsByDay;
    quint64 m_loadGeneration = 0;
    std::shared_ptr<RecordsReadingCache> m_cache = std::make_shared<RecordsReadingCache>();
};

} // namespace marrowby
