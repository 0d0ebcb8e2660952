/*
 * Builds in memory the JSON bytes that the full data export should stream for the given contents.
 * It reuses ActivityDataExport's own record converters for every record, so only the framing and
 * the ordering come from this code. Lists keep their given order, and the tables keyed by
 * identifier are sorted by `uuidTextLess` before they are converted.
 */
#include "support/ActivityDataExportDocument.h"

#include "data/engine/ActivityDataExport.h"
#include "data/engine/JsonValue.h"
#include "domain/TextFormats.h"

#include <algorithm>

namespace marrowby::test {

namespace {

// Converts each value in list order into one JSON array; an empty list gives an empty array.
template <typename T, typename Convert> JsonValue listOf(const QList<T>& values, Convert convert) {
    JsonValue::Array elements;
    for (const T& value : values)
        elements.push_back(convert(value));
    return JsonValue::array(std::move(elements));
}

// QHash gives no fixed iteration order, so the keys are sorted first to make the bytes repeatable.
// `convert` receives each identifier together with its value.
template <typename Value, typename Convert>
JsonValue tableOf(const QHash<QUuid, Value>& table, Convert convert) {
    QList<QUuid> identifiers = table.keys();
    std::sort(identifiers.begin(), identifiers.end(), uuidTextLess);
    JsonValue::Array elements;
    for (const QUuid& identifier : identifiers)
        elements.push_back(convert(identifier, table.value(identifier)));
    return JsonValue::array(std::move(elements));
}

} // namespace

QByteArray buildExportDocument(const ExportContents& contents, const QString& appVersion,
                               Instant exportedAt) {
    namespace Export = ActivityDataExport;
    // `formatVersion` is always 1 here; the application version and export time come from the
    // caller.
    return JsonObjectBuilder()
        .set("formatVersion", JsonValue::integer(1))
        .set("appVersion", JsonValue::text(appVersion))
        .set("exportedAt", JsonValue::date(exportedAt))
        .set("segments", listOf(contents.segments, Export::segmentRecord))
        .set("segmentReviews", tableOf(contents.segmentReviews, Export::segmentReviewRecord))
        .set("reviewedItems", listOf(contents.reviewedItems, Export::reviewedItemRecord))
        .set("dayApprovals", listOf(contents.dayApprovals, Export::dayApprovalRecord))
        .set("clients", listOf(contents.clients, Export::clientRecord))
        .set("projects", listOf(contents.projects, Export::projectRecord))
        .set("attributionRules", listOf(contents.attributionRules, Export::attributionRuleRecord))
        .set("exclusionRules", listOf(contents.exclusionRules, Export::exclusionRuleRecord))
        .set("clientBilling", tableOf(contents.clientBilling, Export::clientBillingRecord))
        .set("projectBilling", tableOf(contents.projectBilling, Export::projectBillingRecord))
        .set("billingSettings", Export::billingSettingsRecord(contents.billingSettings))
        .set("exportSnapshots", listOf(contents.exportSnapshots, Export::snapshotRecord))
        .build()
        .encoded();
}

} // namespace marrowby::test
