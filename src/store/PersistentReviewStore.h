#pragma once

#include "domain/ClientReferences.h"
#include "store/ActivityDataRepository.h"
#include "store/AttributionRuleRepository.h"
#include "store/BillingRepository.h"
#include "store/ClientDirectoryRepository.h"
#include "store/FirstWorkContextRepository.h"
#include "store/ReviewedRecordRepository.h"
#include "store/RuleRecords.h"
#include "store/SegmentReviewRepository.h"
#include "store/StoreWorker.h"

#include <memory>

namespace marrowby {

class StoreContainer;

// The store object behind every stored record except recorded segments: clients and projects,
// rules, segment reviews, the reviewed layer, the first work context, billing and the export
// history. It owns one connection to the shared store and one serial worker; every operation
// runs whole on that worker, so the operations of this store never interleave, and only values
// leave it.
//
// Every write is one save: refusals are raised before anything changes, and any failure after
// the first change rolls the whole operation back before its error reaches the caller.
//
// The operations are grouped by concern, one source file each (PersistentReviewStore*.cpp).
class PersistentReviewStore final : public ClientDirectoryRepository,
                                    public AttributionRuleRepository,
                                    public SegmentReviewRepository,
                                    public ReviewedRecordRepository,
                                    public FirstWorkContextRepository,
                                    public BillingRepository,
                                    public ActivityDataRepository {
public:
    explicit PersistentReviewStore(std::shared_ptr<StoreContainer> container);
    ~PersistentReviewStore() override;

    // Clients and projects. Names are stored as given and cleaned when read; a name that
    // cleans to nothing could never be read back and is refused with UnwritableNameRefused.
    QCoro::Task<QList<Client>> fetchClients() override;
    QCoro::Task<QList<Project>> fetchProjects() override;
    QCoro::Task<void> saveClient(Client client) override;
    QCoro::Task<void> saveProject(Project project) override;

    // Reference census and guarded deletion. The census counts segment reviews, reviewed items,
    // attribution rules (disabled ones too) and export records, each once per client it names
    // directly or through its project's owner.
    QCoro::Task<ClientReferenceCensus> referenceCensus() override;
    // One client's references from a fresh census, all zero when nothing names it.
    QCoro::Task<ClientReferences> clientReferences(QUuid clientID);
    // Removes the client's row, every project filed under it and its colour, in one save; its
    // billing stays. ClientDeletionRefused while anything names the client.
    QCoro::Task<void> deleteClient(QUuid clientID) override;
    // Removes the project's row; its client and billing stay. ClientDeletionRefused while
    // anything names the project.
    QCoro::Task<void> deleteProject(QUuid projectID) override;

    // The first-run setup's client, project and billing defaults, names stored cleaned, no
    // colour. FirstWorkContextProblem before anything is written.
    QCoro::Task<void> createFirstWorkContext(FirstWorkContext context) override;

    // Rules.
    QCoro::Task<QList<AttributionRule>> fetchAttributionRules() override;
    QCoro::Task<void> saveAttributionRule(AttributionRule rule) override;
    QCoro::Task<void> saveAttributionRuleOrder(QList<QUuid> order,
                                               std::optional<AttributionRule> added) override;
    QCoro::Task<void> deleteAttributionRule(QUuid ruleID) override;
    QCoro::Task<QList<ExclusionRule>> fetchExclusionRules() override;
    QCoro::Task<void> saveExclusionRule(ExclusionRule rule) override;
    QCoro::Task<void> deleteExclusionRule(QUuid ruleID) override;

    // Segment reviews.
    QCoro::Task<QHash<QUuid, SegmentReview>> fetchSegmentReviews() override;
    QCoro::Task<void> saveSegmentReviews(QHash<QUuid, SegmentReview> reviews) override;
    // The reviews of the next at most `limit` stored rows after `after` (from the first without
    // it), by segment identifier text, rows without a decision left out as
    // fetchSegmentReviews leaves them out; `lastRead` is where the next stretch starts, nothing
    // once every row has been read.
    struct SegmentReviewStretch {
        QList<std::pair<QUuid, SegmentReview>> reviews;
        std::optional<QUuid> lastRead;
    };
    QCoro::Task<SegmentReviewStretch> segmentReviewsInIdentifierOrder(std::optional<QUuid> after,
                                                                      int limit);

    // The reviewed layer.
    QCoro::Task<bool> hasReviewedItems() override;
    QCoro::Task<QList<ReviewedWorkItem>> reviewedItems(DateInterval interval) override;
    QCoro::Task<std::optional<ReviewedDayApproval>> approval(LocalDay day) override;
    QCoro::Task<QList<ReviewedDayApproval>> approvals() override;
    // In this order, in one save: deletions, upserts with their dispositions, segment review
    // writes, removal of consumed segment reviews, then the approval. An empty mutation reads
    // and writes nothing.
    QCoro::Task<void> applyReviewedLayerMutation(ReviewedLayerMutation mutation) override;

    // Billing settings, client and project billing (PersistentReviewStoreBilling.cpp). Each
    // write is one save; the seed looks up and saves in that same one step.
    QCoro::Task<BillingSettings> billingSettings() override;
    QCoro::Task<void> saveBillingSettings(BillingSettings settings) override;
    QCoro::Task<QHash<QUuid, ClientBillingDefaults>> clientBilling() override;
    QCoro::Task<QHash<QUuid, ProjectBillingOverrides>> projectBilling() override;
    QCoro::Task<void> saveClientBilling(ClientBillingDefaults defaults, QUuid clientID) override;
    QCoro::Task<void> saveProjectBilling(ProjectBillingOverrides overrides,
                                         QUuid projectID) override;
    QCoro::Task<BillingSettings> seedBillingCurrency(QLocale locale) override;

    // The export history (PersistentReviewStoreExports.cpp).
    QCoro::Task<QList<ExportSnapshot>> exportSnapshots(DateInterval interval) override;
    QCoro::Task<void> recordExportSnapshot(ExportSnapshot snapshot) override;

    // Deleting history by scope (PersistentReviewStoreActivityData.cpp).
    QCoro::Task<QList<LocalDay>> affectedDays(ActivityDataScope scope,
                                              CalendarContext calendar) override;
    QCoro::Task<ActivityDeletionSummary> deleteActivity(ActivityDataScope scope,
                                                        CalendarContext calendar) override;

private:
    // Steps that run only inside the operations above, on the worker; none of them saves.

    // Makes the client's colour row agree with its colour (none removes the row).
    static void writeClientAppearance(SQLite::Database& connection, const Client& client);
    // The census as the connection sees it now: inside the caller's transaction, if any.
    static ClientReferenceCensus census(SQLite::Database& connection);

    // The browser domains of every rule of `kind`, by rule identifier.
    static QHash<QUuid, BrowserDomain> ruleBrowserDomains(SQLite::Database& connection,
                                                          RuleKind kind);
    // Makes the rule's browser-domain row agree with `domain`, taking over a row of either kind.
    static void replaceRuleBrowserDomains(SQLite::Database& connection,
                                          const std::optional<BrowserDomain>& domain,
                                          const QUuid& ruleID, RuleKind kind);
    static void deleteRuleBrowserDomains(SQLite::Database& connection, const QUuid& ruleID);
    // Inserts or updates the rule with its browser-domain row, inside the caller's save.
    static void writeAttributionRule(SQLite::Database& connection, const AttributionRule& rule);

    // Inserts, overwrites or (for a review without a decision) removes each segment's review.
    static void writeSegmentReviews(SQLite::Database& connection,
                                    const QHash<QUuid, SegmentReview>& reviews);

    // Every disposition row as item identifier -> disposition; items without one are included.
    static QHash<QUuid, ReviewedItemDisposition> dispositions(SQLite::Database& connection);

    std::shared_ptr<StoreContainer> m_container;
    StoreWorker m_worker;
};

} // namespace marrowby
