/*
 * Describes the entities the store declared at each schema version from 1 to 8, as lists put
 * together from small functions that each return a fresh entity description. Versions 2 to 6 take
 * the previous version's list and append what they added; version 7 swaps the export snapshot for
 * one with four more flags; version 8 writes the whole list out again, with a client appearance
 * entity and the snapshot flags reordered. Each schema() builds its description on first call and
 * returns that same object afterwards, which is what lets the migration plan hold plain pointers
 * to them.
 */
#include "store/schema/BrevantileSchemaHistory.h"

#include "store/schema/SchemaDescriptionBuilders.h"

namespace marrowby {

namespace {

using namespace schema_builders;

// Moves the list into the description, so the models built by the helpers below are not copied
// again.
SchemaVersionDescription version(SchemaVersionIdentifier identifier,
                                 QList<EntityDescription> models) {
    return {identifier, std::move(models)};
}

// ---- Declared by version 1 ----

EntityDescription activitySegmentV1() {
    // The only entity version 1 declares; every later list calls this same function, so the
    // segment's attributes and indexes are identical in all versions.
    auto segment = entity(
        "ActivitySegmentEntity",
        {required("id", T::uuid), required("start", T::date), required("end", T::date),
         required("kindRaw", T::text), optional("gapReasonRaw", T::text),
         optional("bundleIdentifier", T::text), optional("applicationName", T::text),
         optional("contextKindRaw", T::text), optional("contextTitle", T::text),
         required("evidenceRaw", T::text), required("originRaw", T::text),
         required("timeZoneIdentifier", T::text), required("utcOffsetSeconds", T::integer64)});
    // The store has always read segments by interval, so every version indexes both ends.
    segment.indexedAttributes = {QStringLiteral("start"), QStringLiteral("end")};
    return segment;
}

// ---- Declared by version 2 ----

EntityDescription clientV2() {
    // Version 2 adds clients, projects, both rule kinds and segment reviews; projects and rules
    // refer to clients and projects through uuid attributes, not relationships.
    return entity("ClientEntity", {required("id", T::uuid), required("name", T::text),
                                   required("isArchived", T::boolean)});
}

EntityDescription projectV2() {
    return entity("ProjectEntity",
                  {required("id", T::uuid), required("clientID", T::uuid),
                   required("name", T::text), required("defaultBillable", T::boolean),
                   required("isArchived", T::boolean)});
}

// Rule conditions (bundle identifier, title text) and the billable override are optional, while
// the client and project a rule assigns are required.
EntityDescription attributionRuleV2() {
    return entity("AttributionRuleEntity",
                  {required("id", T::uuid), required("isEnabled", T::boolean),
                   required("priority", T::integer64),
                   optional("applicationBundleIdentifier", T::text),
                   optional("titleContains", T::text), required("clientID", T::uuid),
                   required("projectID", T::uuid), optional("billableOverride", T::boolean)});
}

EntityDescription exclusionRuleV2() {
    return entity("ExclusionRuleEntity",
                  {required("id", T::uuid), required("isEnabled", T::boolean),
                   required("priority", T::integer64),
                   optional("applicationBundleIdentifier", T::text),
                   optional("titleContains", T::text)});
}

// One review per segment, named by segmentID; each assignment is optional, and the two flags are
// required.
EntityDescription segmentReviewV2() {
    return entity("SegmentReviewEntity",
                  {required("segmentID", T::uuid), optional("assignedClientID", T::uuid),
                   optional("assignedProjectID", T::uuid), optional("assignedBillable", T::boolean),
                   required("isIgnored", T::boolean), required("isConfirmed", T::boolean)});
}

// ---- Declared by version 3 ----

EntityDescription reviewedWorkItemV3() {
    // Items are indexed by dayStart alone, unlike segments, which index both ends of their
    // interval.
    auto item = entity("ReviewedWorkItemEntity",
                       {required("id", T::uuid), required("dayStart", T::date),
                        required("dayTimeZoneIdentifier", T::text), required("start", T::date),
                        required("end", T::date), required("originRaw", T::text),
                        required("clientID", T::uuid), required("projectID", T::uuid),
                        required("isBillable", T::boolean), optional("itemDescription", T::text)});
    item.relationships = {{QStringLiteral("slices"), QStringLiteral("ReviewedSourceSliceEntity"),
                           QStringLiteral("item")}};
    item.indexedAttributes = {QStringLiteral("dayStart")};
    return item;
}

// Passes false as the third argument to entity, as do the export line and day revision entities:
// these three are the targets of the relationships declared on items and snapshots.
EntityDescription reviewedSourceSliceV3() {
    return entity(
        "ReviewedSourceSliceEntity",
        {required("segmentID", T::uuid), required("start", T::date), required("end", T::date)},
        false);
}

// Approvals name their day by a text dayID together with its start and time zone, and record the
// approved revision as text.
EntityDescription dayReviewApprovalV3() {
    return entity("DayReviewApprovalEntity",
                  {required("dayID", T::text), required("dayStart", T::date),
                   required("dayTimeZoneIdentifier", T::text), required("revision", T::text),
                   required("approvedAt", T::date)});
}

// ---- Declared by version 4 ----

EntityDescription reviewedDispositionV4() {
    // Version 4 adds only this entity, which names its item by uuid rather than through a
    // relationship.
    return entity("ReviewedDispositionEntity",
                  {required("itemID", T::uuid), required("dispositionRaw", T::text)});
}

// ---- Declared by version 5 ----

EntityDescription clientBillingV5() {
    // Rates are stored as decimal text and may be absent, as may the rounding choice.
    return entity("ClientBillingEntity",
                  {required("clientID", T::uuid), optional("hourlyRate", T::decimalText),
                   optional("roundingRaw", T::text)});
}

EntityDescription projectBillingV5() {
    return entity("ProjectBillingEntity",
                  {required("projectID", T::uuid), optional("hourlyRate", T::decimalText),
                   optional("roundingRaw", T::text)});
}

EntityDescription billingSettingsV5() {
    return entity("BillingSettingsEntity",
                  {required("key", T::text), optional("currencyCode", T::text)});
}

// The attributes of an export snapshot around its field flags, which later versions add to
// and reorder.
QList<AttributeDescription> snapshotHead() {
    // The same four attributes lead the snapshot in versions 5, 7 and 8; only the flag groups
    // after them differ.
    return {required("id", T::uuid), required("createdAt", T::date), required("formatRaw", T::text),
            required("modeRaw", T::text)};
}

QList<AttributeDescription> snapshotOlderFlags() {
    // Plain required booleans, present since version 5.
    return {required("includesTimeOfDay", T::boolean), required("includesDescription", T::boolean),
            required("includesBillableState", T::boolean),
            required("includesRateAndAmount", T::boolean)};
}

QList<AttributeDescription> snapshotNewerFlags() {
    // Built with defaultTrue rather than required, unlike the older four flags.
    return {defaultTrue("includesDate"), defaultTrue("includesClient"),
            defaultTrue("includesProject"), defaultTrue("includesDuration")};
}

QList<AttributeDescription> snapshotTail() {
    // Seventeen attributes: each range end as day ID, date and time zone, the client and project
    // filters as optional ID and name pairs, then the currency and the totals, seconds as decimal
    // text.
    return {required("rangeStartDayID", T::text),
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
            required("totalsUnpricedLineCount", T::integer64)};
}

EntityDescription exportSnapshot(QList<AttributeDescription> attributes) {
    // Every version's snapshot carries the same two relationships, lines and days, so versions
    // differ only in the attribute list passed in.
    auto snapshot = entity("ExportSnapshotEntity", std::move(attributes));
    snapshot.relationships = {
        {QStringLiteral("lines"), QStringLiteral("ExportLineEntity"), QStringLiteral("snapshot")},
        {QStringLiteral("days"), QStringLiteral("ExportDayRevisionEntity"),
         QStringLiteral("snapshot")}};
    return snapshot;
}

EntityDescription exportSnapshotV5() {
    // Twenty-five attributes: modeRaw is followed straight by includesTimeOfDay.
    return exportSnapshot(snapshotHead() + snapshotOlderFlags() + snapshotTail());
}

EntityDescription exportLineV5() {
    return entity("ExportLineEntity",
                  {required("position", T::integer64), required("dayID", T::text),
                   required("dayStart", T::date), required("timeZoneIdentifier", T::text),
                   required("start", T::date), required("end", T::date),
                   required("clientName", T::text), required("projectName", T::text),
                   optional("itemDescription", T::text), required("actualSeconds", T::decimalText),
                   required("billedSeconds", T::decimalText), required("isBillable", T::boolean),
                   optional("hourlyRate", T::decimalText), optional("amount", T::decimalText),
                   optional("currencyCode", T::text), required("roundingRaw", T::text)},
                  false);
}

EntityDescription exportDayRevisionV5() {
    return entity("ExportDayRevisionEntity",
                  {required("position", T::integer64), required("dayID", T::text),
                   required("dayStart", T::date), required("timeZoneIdentifier", T::text),
                   required("revision", T::text)},
                  false);
}

// ---- Declared by version 6 ----

EntityDescription segmentBrowserDomainV6() {
    return entity("SegmentBrowserDomainEntity",
                  {required("segmentID", T::uuid), required("host", T::text)});
}

EntityDescription ruleBrowserDomainV6() {
    return entity(
        "RuleBrowserDomainEntity",
        {required("ruleID", T::uuid), required("ruleKindRaw", T::text), required("host", T::text)});
}

// ---- Declared by version 7 ----

// The four newer flags come after the older ones. The line and day entities are declared
// again with their version 5 attributes, which leaves their tables as they were.
EntityDescription exportSnapshotV7() {
    // Twenty-nine attributes: head 4, older flags 4, newer flags 4, tail 17, so includesDate
    // follows includesRateAndAmount.
    return exportSnapshot(snapshotHead() + snapshotOlderFlags() + snapshotNewerFlags() +
                          snapshotTail());
}

// ---- Declared by version 8 ----

EntityDescription clientAppearanceV8() {
    return entity("ClientAppearanceEntity",
                  {required("clientID", T::uuid), required("colorHex", T::text)});
}

// Only the order of the flags changes: the newer four come straight after modeRaw.
EntityDescription exportSnapshotV8() {
    // Still twenty-nine attributes, but includesDate is now the fifth, straight after modeRaw, and
    // includesTimeOfDay the ninth.
    return exportSnapshot(snapshotHead() + snapshotNewerFlags() + snapshotOlderFlags() +
                          snapshotTail());
}

// ---- The models lists ----

QList<EntityDescription> modelsV2() {
    // Six entities, the segment first as in version 1.
    return {activitySegmentV1(), clientV2(),        projectV2(),
            attributionRuleV2(), exclusionRuleV2(), segmentReviewV2()};
}

QList<EntityDescription> modelsV3() {
    // Appending keeps every earlier entity at its position: nine entities, then ten with version
    // 4, sixteen with version 5 and eighteen with version 6.
    return modelsV2() + QList{reviewedWorkItemV3(), reviewedSourceSliceV3(), dayReviewApprovalV3()};
}

QList<EntityDescription> modelsV4() {
    return modelsV3() + QList{reviewedDispositionV4()};
}

QList<EntityDescription> modelsV5() {
    return modelsV4() + QList{clientBillingV5(),  projectBillingV5(), billingSettingsV5(),
                              exportSnapshotV5(), exportLineV5(),     exportDayRevisionV5()};
}

QList<EntityDescription> modelsV6() {
    return modelsV5() + QList{segmentBrowserDomainV6(), ruleBrowserDomainV6()};
}

QList<EntityDescription> modelsV7() {
    // Starts from version 6 and replaces the snapshot in place, so it keeps its position and the
    // other seventeen entities stay exactly as version 6 declared them.
    auto models = modelsV6();
    for (auto& model : models) {
        if (model.name == QLatin1String("ExportSnapshotEntity"))
            model = exportSnapshotV7();
    }
    return models;
}

// Version 8 declares every entity again; all but the snapshot are identical to the
// declarations they repeat, so they are named from there.
QList<EntityDescription> modelsV8() {
    // Written out in full rather than built from modelsV7, so that ClientAppearanceEntity can sit
    // straight after ClientEntity; nineteen entities in all.
    return {activitySegmentV1(),     clientV2(),
            clientAppearanceV8(),    projectV2(),
            attributionRuleV2(),     exclusionRuleV2(),
            segmentReviewV2(),       reviewedWorkItemV3(),
            reviewedSourceSliceV3(), dayReviewApprovalV3(),
            reviewedDispositionV4(), clientBillingV5(),
            projectBillingV5(),      billingSettingsV5(),
            exportSnapshotV8(),      exportLineV5(),
            exportDayRevisionV5(),   segmentBrowserDomainV6(),
            ruleBrowserDomainV6()};
}

} // namespace

const SchemaVersionDescription& BrevantileSchemaV1::schema() {
    // A function-local static: built on the first call, initialised only once even when that call
    // comes from several threads, and returned by reference from then on.
    static const auto schema = version(versionIdentifier, {activitySegmentV1()});
    return schema;
}

const SchemaVersionDescription& BrevantileSchemaV2::schema() {
    static const auto schema = version(versionIdentifier, modelsV2());
    return schema;
}

const SchemaVersionDescription& BrevantileSchemaV3::schema() {
    // Version 3 adds the reviewed layer: work items, their source slices and day approvals.
    static const auto schema = version(versionIdentifier, modelsV3());
    return schema;
}

const SchemaVersionDescription& BrevantileSchemaV4::schema() {
    static const auto schema = version(versionIdentifier, modelsV4());
    return schema;
}

const SchemaVersionDescription& BrevantileSchemaV5::schema() {
    // Version 5 adds billing and the export records: snapshots, lines and day revisions.
    static const auto schema = version(versionIdentifier, modelsV5());
    return schema;
}

const SchemaVersionDescription& BrevantileSchemaV6::schema() {
    static const auto schema = version(versionIdentifier, modelsV6());
    return schema;
}

const SchemaVersionDescription& BrevantileSchemaV7::schema() {
    // Built from the version 6 list with only the export snapshot replaced.
    static const auto schema = version(versionIdentifier, modelsV7());
    return schema;
}

const SchemaVersionDescription& BrevantileSchemaV8::schema() {
    // The only version here whose list is not derived from the previous version's.
    static const auto schema = version(versionIdentifier, modelsV8());
    return schema;
}

} // namespace marrowby
