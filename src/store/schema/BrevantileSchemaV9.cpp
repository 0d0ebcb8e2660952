/*
 * Builds the description of schema version 9.0.0, the store's current shape, as a list of entity
 * descriptions assembled with the schema builders. makeSchema appends each entity in turn, setting
 * keys, indexes and owner-to-child relationships where an entity needs them.
 * BrevantileSchemaV9::schema builds that list once and hands out the same instance on every later
 * call. The order of the appends is the order of the models list. A builder call with false as its
 * last argument makes an entity without a unique key; every other entity is keyed by its first
 * attribute.
 */
#include "store/schema/BrevantileSchemaV9.h"

#include "store/schema/SchemaDescriptionBuilders.h"

namespace marrowby {

namespace {

using namespace schema_builders;

// Called only from schema(), so the description is assembled a single time per process.
SchemaVersionDescription makeSchema() {
    SchemaVersionDescription schema;
    // The identifier is copied from the class constant, so the description and
    // BrevantileSchemaV9::versionIdentifier cannot disagree.
    schema.versionIdentifier = BrevantileSchemaV9::versionIdentifier;

    auto segment = entity(
        "ActivitySegmentEntity",
        {required("id", T::uuid), required("start", T::date), required("end", T::date),
         required("kindRaw", T::text), optional("gapReasonRaw", T::text),
         optional("bundleIdentifier", T::text), optional("applicationName", T::text),
         optional("contextKindRaw", T::text), optional("contextTitle", T::text),
         required("evidenceRaw", T::text), required("originRaw", T::text),
         required("timeZoneIdentifier", T::text), required("utcOffsetSeconds", T::integer64)});
    // Interval reads filter on both ends; the recorded range asks for the extremes. The
    // longest segment's length bounds how long before an interval an overlapping segment can
    // start, so an interval read walks only its own stretch of the start index.
    segment.indexedAttributes = {QStringLiteral("start"), QStringLiteral("end")};
    // The expression is written over the quoted column names, as IndexedExpression requires, and
    // "end" needs its quotes because END is an SQL keyword. Dates are seconds, so a segment
    // starting at 1000 and ending at 1600 is indexed under 600.
    segment.indexedExpressions = {
        {QStringLiteral("length"), QStringLiteral("\"end\" - \"start\"")}};
    schema.models.append(segment);

    // Clients, projects and rules refer to one another only through plain uuid attributes such as
    // clientID and projectID, not through declared relationships, so no owner deletion is
    // described between them.
    schema.models.append(entity("ClientEntity", {required("id", T::uuid), required("name", T::text),
                                                 required("isArchived", T::boolean)}));
    // Keyed by clientID, its first attribute, so a client has at most one colour row.
    schema.models.append(entity("ClientAppearanceEntity",
                                {required("clientID", T::uuid), required("colorHex", T::text)}));
    schema.models.append(
        entity("ProjectEntity",
               {required("id", T::uuid), required("clientID", T::uuid), required("name", T::text),
                required("defaultBillable", T::boolean), required("isArchived", T::boolean)}));
    // Both matchers are optional and priority is a 64-bit integer; billableOverride is optional,
    // so a rule can leave it absent rather than store false.
    schema.models.append(entity(
        "AttributionRuleEntity",
        {required("id", T::uuid), required("isEnabled", T::boolean),
         required("priority", T::integer64), optional("applicationBundleIdentifier", T::text),
         optional("titleContains", T::text), required("clientID", T::uuid),
         required("projectID", T::uuid), optional("billableOverride", T::boolean)}));
    schema.models.append(
        entity("ExclusionRuleEntity", {required("id", T::uuid), required("isEnabled", T::boolean),
                                       required("priority", T::integer64),
                                       optional("applicationBundleIdentifier", T::text),
                                       optional("titleContains", T::text)}));
    // Keyed by segmentID, so each segment has at most one review row; the assignments may be
    // absent, while the two flags always hold a value.
    schema.models.append(
        entity("SegmentReviewEntity",
               {required("segmentID", T::uuid), optional("assignedClientID", T::uuid),
                optional("assignedProjectID", T::uuid), optional("assignedBillable", T::boolean),
                required("isIgnored", T::boolean), required("isConfirmed", T::boolean)}));

    auto workItem =
        entity("ReviewedWorkItemEntity",
               {required("id", T::uuid), required("dayStart", T::date),
                required("dayTimeZoneIdentifier", T::text), required("start", T::date),
                required("end", T::date), required("originRaw", T::text),
                required("clientID", T::uuid), required("projectID", T::uuid),
                required("isBillable", T::boolean), optional("itemDescription", T::text)});
    // Each slice names its item through the to-one attribute item, which holds the item's id, and
    // deleting an item deletes its slices; item comes from this relationship and is not among the
    // attributes listed for the slice below.
    workItem.relationships = {{QStringLiteral("slices"),
                               QStringLiteral("ReviewedSourceSliceEntity"),
                               QStringLiteral("item")}};
    // Only dayStart is indexed here; unlike on segments, start and end get no index.
    workItem.indexedAttributes = {QStringLiteral("dayStart")};
    schema.models.append(workItem);
    // Passing false leaves the slice without a unique key, as a child has none.
    schema.models.append(entity(
        "ReviewedSourceSliceEntity",
        {required("segmentID", T::uuid), required("start", T::date), required("end", T::date)},
        false));
    // Keyed by the text dayID, so there is at most one approval row per day identifier; revision
    // is stored as text.
    schema.models.append(entity("DayReviewApprovalEntity",
                                {required("dayID", T::text), required("dayStart", T::date),
                                 required("dayTimeZoneIdentifier", T::text),
                                 required("revision", T::text), required("approvedAt", T::date)}));
    // Keyed by itemID, so there is at most one disposition per work item; it holds the item's uuid
    // as a plain attribute and is not declared as a child of the work item.
    schema.models.append(
        entity("ReviewedDispositionEntity",
               {required("itemID", T::uuid), required("dispositionRaw", T::text)}));

    // Client and project billing are keyed by the client's or project's id, and a missing
    // hourlyRate or roundingRaw is stored as absent.
    schema.models.append(entity("ClientBillingEntity", {required("clientID", T::uuid),
                                                        optional("hourlyRate", T::decimalText),
                                                        optional("roundingRaw", T::text)}));
    schema.models.append(entity("ProjectBillingEntity", {required("projectID", T::uuid),
                                                         optional("hourlyRate", T::decimalText),
                                                         optional("roundingRaw", T::text)}));
    schema.models.append(entity("BillingSettingsEntity",
                                {required("key", T::text), optional("currencyCode", T::text)}));

    // defaultTrue declares a non-optional Boolean whose default is true, so when a stage rebuilds
    // this table from a store that lacked these four columns, each carried row takes true for
    // them. They stand ahead of includesTimeOfDay, the order the eighth version introduced.
    auto snapshot =
        entity("ExportSnapshotEntity", {required("id", T::uuid),
                                        required("createdAt", T::date),
                                        required("formatRaw", T::text),
                                        required("modeRaw", T::text),
                                        defaultTrue("includesDate"),
                                        defaultTrue("includesClient"),
                                        defaultTrue("includesProject"),
                                        defaultTrue("includesDuration"),
                                        required("includesTimeOfDay", T::boolean),
                                        required("includesDescription", T::boolean),
                                        required("includesBillableState", T::boolean),
                                        required("includesRateAndAmount", T::boolean),
                                        required("rangeStartDayID", T::text),
                                        required("rangeStartDate", T::date),
                                        required("rangeStartTimeZoneIdentifier", T::text),
                                        required("rangeEndDayID", T::text),
                                        required("rangeEndDate", T::date),
                                        required("rangeEndTimeZoneIdentifier", T::text),
                                        optional("clientFilterID", T::uuid),
                                        optional("clientFilterName", T::text),
                                        optional("projectFilterID", T::uuid),
                                        optional("projectFilterName", T::text),
                                        optional("currencyCode", T::text),
                                        required("totalsActualSeconds", T::decimalText),
                                        required("totalsBilledSeconds", T::decimalText),
                                        required("totalsBillableSeconds", T::decimalText),
                                        required("totalsNonBillableSeconds", T::decimalText),
                                        optional("totalsAmount", T::decimalText),
                                        required("totalsUnpricedLineCount", T::integer64)});
    // Lines and day revisions both name their snapshot through a to-one attribute snapshot that
    // holds its id, and both are deleted with it.
    snapshot.relationships = {
        {QStringLiteral("lines"), QStringLiteral("ExportLineEntity"), QStringLiteral("snapshot")},
        {QStringLiteral("days"), QStringLiteral("ExportDayRevisionEntity"),
         QStringLiteral("snapshot")}};
    schema.models.append(snapshot);
    // Like the day revisions below, lines have no unique key; each keeps its client and project by
    // name and its amounts as decimal text, not as references to ClientEntity or ProjectEntity.
    schema.models.append(
        entity("ExportLineEntity",
               {required("position", T::integer64), required("dayID", T::text),
                required("dayStart", T::date), required("timeZoneIdentifier", T::text),
                required("start", T::date), required("end", T::date),
                required("clientName", T::text), required("projectName", T::text),
                optional("itemDescription", T::text), required("actualSeconds", T::decimalText),
                required("billedSeconds", T::decimalText), required("isBillable", T::boolean),
                optional("hourlyRate", T::decimalText), optional("amount", T::decimalText),
                optional("currencyCode", T::text), required("roundingRaw", T::text)},
               false));
    schema.models.append(
        entity("ExportDayRevisionEntity",
               {required("position", T::integer64), required("dayID", T::text),
                required("dayStart", T::date), required("timeZoneIdentifier", T::text),
                required("revision", T::text)},
               false));

    // Keyed by segmentID, so a segment holds at most one host.
    schema.models.append(entity("SegmentBrowserDomainEntity",
                                {required("segmentID", T::uuid), required("host", T::text)}));
    // Keyed by ruleID alone, so a rule holds at most one host; ruleKindRaw is stored beside it
    // because attribution and exclusion rules live in separate entities, each with its own ids.
    schema.models.append(entity("RuleBrowserDomainEntity",
                                {required("ruleID", T::uuid), required("ruleKindRaw", T::text),
                                 required("host", T::text)}));
    // Keyed by text, like BillingSettingsEntity, with roundingRaw optional.
    schema.models.append(entity("BillingRoundingEntity",
                                {required("key", T::text), optional("roundingRaw", T::text)}));
    // Returned by value; schema() keeps the only copy that callers see.
    return schema;
}

} // namespace

// The function-local static is initialised once, on the first call, with initialisation that C++11
// makes thread-safe, and the returned reference stays valid until the program ends.
const SchemaVersionDescription& BrevantileSchemaV9::schema() {
    static const SchemaVersionDescription schema = makeSchema();
    return schema;
}

} // namespace marrowby
