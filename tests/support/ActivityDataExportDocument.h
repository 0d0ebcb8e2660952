#pragma once

#include "billing/BillingSettings.h"
#include "billing/ClientBillingDefaults.h"
#include "billing/ExportSnapshot.h"
#include "billing/ProjectBillingOverrides.h"
#include "domain/ActivitySegment.h"
#include "domain/AttributionRule.h"
#include "domain/Client.h"
#include "domain/ExclusionRule.h"
#include "domain/LocalDay.h"
#include "domain/Project.h"
#include "domain/ReviewedDayApproval.h"
#include "domain/ReviewedWorkItem.h"
#include "domain/SegmentReview.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace marrowby::test {

// Everything a full data export reads from the stores, held at once.
struct ExportContents {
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

// The full data export's document of `contents`, built whole from the export's own records:
// what the streamed export must write, byte for byte. The lists come out in the order given
// (a test states the order it expects); the tables keyed by identifier (segment reviews, client
// and project billing) in the order of their identifiers' text.
QByteArray buildExportDocument(const ExportContents& contents, const QString& appVersion,
                               Instant exportedAt);

} // namespace marrowby::test
