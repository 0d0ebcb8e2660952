#pragma once

#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ExportSnapshot.h"
#include "billing/ProjectBillingOverrides.h"
#include "capture/CancellationToken.h"
#include "data/engine/JsonValue.h"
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
#include <exception>
#include <functional>

class QIODevice;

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

// Thrown by a streamed export that was asked to stop.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The export was cancelled."; }
};

// How far a streamed export has come, and whether it should stop. `report` hears the share of
// the recorded history written so far (0 to 1) after each stretch; `cancellation` is looked at
// after each stretch too.
struct Progress {
    std::function<void(double share)> report;
    CancellationToken cancellation;
};

// Throws ActivityDataExportProblem naming the first store that is missing.
void requireStores(ActivitySegmentRepository* segments, PersistentReviewStore* reviewStore,
                   BillingRepository* billingStore);

// Writes the document to `out` as it reads the stores: segments and segment reviews a bounded
// stretch at a time (the next stretch is read while the last one is written), so memory does
// not grow with the history; the other lists are read whole. `exportedAt` is taken from
// `clock` before the first read, since it comes before the lists in the document. Fails with
// ActivityDataExportProblem naming the first missing store (before reading anything) or
// telling a failed write, with a read's own error unchanged, or with Cancelled.
// Pass `progress` as a named object (moved or copied), never a temporary made in the call:
// GCC 12 destroys such a temporary while the coroutine's copy still shares its state.
QCoro::Task<void> writeExportData(ActivitySegmentRepository* segments,
                                  PersistentReviewStore* reviewStore,
                                  BillingRepository* billingStore, const TimeSource& clock,
                                  QIODevice& out, Progress progress);

// The whole document as bytes, written as writeExportData writes it.
QCoro::Task<QByteArray> makeExportData(ActivitySegmentRepository* segments,
                                       PersistentReviewStore* reviewStore,
                                       BillingRepository* billingStore, const TimeSource& clock);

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

// The text of segmentRecord(segment), and of segmentReviewRecord, encoded at `depth`, written
// straight into `out`: the long lists of the document go out this way, without a JsonValue
// for each record.
void appendSegmentRecord(QByteArray& out, const ActivitySegment& segment, int depth);
void appendSegmentReviewRecord(QByteArray& out, const QUuid& segmentID, const SegmentReview& review,
                               int depth);

} // namespace ActivityDataExport

} // namespace marrowby
