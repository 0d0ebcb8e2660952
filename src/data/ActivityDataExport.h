#pragma once

#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ExportSnapshot.h"
#include "billing/ProjectBillingOverrides.h"
#include "data/JsonValue.h"
#include "domain/ActivitySegment.h"
#include "domain/AttributionRule.h"
#include "domain/Client.h"
#include "domain/DateInterval.h"
#include "domain/ExclusionRule.h"
#include "domain/LocalDay.h"
#include "domain/Project.h"
#include "domain/ReviewedDayApproval.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/SegmentReview.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>

namespace marrowby {

class ActivitySegmentRepository;
class BillingRepository;
class PersistentReviewStore;

// The full data export: everything the store holds for the user as one JSON document, the
// user's own copy (window titles and browser domains included). It reads and writes nothing
// but the store reads; saving the bytes is a separate step.
namespace ActivityDataExport {

// The interval every read of the export asks for, so that each read returns everything.
DateInterval allTime();

// The application's version text; "0" when none is declared.
QString appVersionString();

// What the twelve store reads returned, in the order they are made.
struct StoreContents {
    QList<ActivitySegment> segments;
    QHash<QUuid, SegmentReview> segmentReviews;
    QList<ReviewedWorkItem> reviewedItems;
    QList<ReviewedDayApproval> dayApprovals;
    QList<Client> clients;
    QList<Project> projects;
    QList<AttributionRule> attributionRules;
    QList<ExclusionRule> exclusionRules;
    BillingSettings billingSettings;
    QHash<QUuid, ClientBillingDefaults> clientBilling;
    QHash<QUuid, ProjectBillingOverrides> projectBilling;
    QList<ExportSnapshot> exportSnapshots;
};

// Reads the stores one after another and builds the document, `exportedAt` taken from `clock`
// after the last read. Fails with ActivityDataExportProblem naming the first missing store
// (before reading anything), or with a read's own error unchanged.
QCoro::Task<QByteArray> makeExportData(ActivitySegmentRepository* segments,
                                       PersistentReviewStore* reviewStore,
                                       BillingRepository* billingStore, const TimeSource& clock);

// Orders every list and encodes the document. Throws JsonEncodingError.
QByteArray buildDocument(StoreContents contents, const QString& appVersion, Instant exportedAt);

// The records of the document, one JSON object per domain value.
JsonValue segmentRecord(const ActivitySegment& segment);
JsonValue segmentReviewRecord(const QUuid& segmentID, const SegmentReview& review);
JsonValue reviewedItemRecord(const ReviewedWorkItem& item);
JsonValue dayApprovalRecord(const ReviewedDayApproval& approval);
JsonValue clientRecord(const Client& client);
JsonValue projectRecord(const Project& project);
JsonValue attributionRuleRecord(const AttributionRule& rule);
JsonValue exclusionRuleRecord(const ExclusionRule& rule);
JsonValue clientBillingRecord(const QUuid& clientID, const ClientBillingDefaults& defaults);
JsonValue projectBillingRecord(const QUuid& projectID, const ProjectBillingOverrides& overrides);
JsonValue billingSettingsRecord(const BillingSettings& settings);
JsonValue snapshotRecord(const ExportSnapshot& snapshot);

} // namespace ActivityDataExport

} // namespace marrowby
