/*
 * Pins version 9 of the schema. Every entity is rendered as one line of text and the result is
 * compared with a literal, so any change to a name, order, type, optionality, default, unique
 * attribute or relationship fails the test.
 */
#include "store/schema/BrevantileSchemaV9.h"

#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// One line per entity: attributes in order with type, "?" optional, "=default", "!" unique;
// then the to-many relationships with their child and inverse.
QString shapeOf(const SchemaVersionDescription& schema) {
    // Indexed by the attribute type's integer value, so this order must follow the order in which
    // the type enum is declared.
    const char* types[] = {"uuid", "text", "decimal", "date", "int64", "bool"};
    QString shape;
    for (const auto& entity : schema.models) {
        shape += entity.name + QLatin1Char(':');
        for (const auto& attribute : entity.attributes) {
            shape += QLatin1Char(' ') + attribute.name + QLatin1Char(':') +
                     QLatin1String(types[int(attribute.type)]);
            if (attribute.isOptional)
                shape += QLatin1Char('?');
            // A default is shown as =true or =false, taken from its boolean field only.
            if (attribute.defaultValue)
                shape += attribute.defaultValue->boolean ? QStringLiteral("=true")
                                                         : QStringLiteral("=false");
            // The unique marker comes after any ? and =, and goes only on the attribute named as
            // the entity's unique one.
            if (entity.uniqueAttribute == attribute.name)
                shape += QLatin1Char('!');
        }
        // Relationships follow all attributes, each rendered as name->child.inverse.
        for (const auto& relationship : entity.relationships)
            shape += QLatin1Char(' ') + relationship.name + QStringLiteral("->") +
                     relationship.childEntity + QLatin1Char('.') + relationship.inverse;
        // Every entity line ends in a newline, including the last, so the literal ends with \n.
        shape += QLatin1Char('\n');
    }
    return shape;
}

} // namespace

// Stored data depends on every name, order, type, optionality, default and unique attribute
// here: a change belongs in a new schema version with its migration, never in place.
TEST(CurrentSchema, KeepsTheStoredShapeOfVersion9) {
    // The version identifier is pinned too, not just the shape.
    EXPECT_EQ(BrevantileSchemaV9::versionIdentifier, (SchemaVersionIdentifier{9, 0, 0}));
    // ClientEntity, for example, renders as "ClientEntity: id:uuid! name:text isArchived:bool".
    // Entities without any ! here, such as ExportLineEntity, declare no unique attribute.
    EXPECT_EQ(
        shapeOf(BrevantileSchemaV9::schema()).toStdString(),
        "ActivitySegmentEntity: id:uuid! start:date end:date kindRaw:text gapReasonRaw:text? "
        "bundleIdentifier:text? applicationName:text? contextKindRaw:text? contextTitle:text? "
        "evidenceRaw:text originRaw:text timeZoneIdentifier:text utcOffsetSeconds:int64\n"
        "ClientEntity: id:uuid! name:text isArchived:bool\n"
        "ClientAppearanceEntity: clientID:uuid! colorHex:text\n"
        "ProjectEntity: id:uuid! clientID:uuid name:text defaultBillable:bool isArchived:bool\n"
        "AttributionRuleEntity: id:uuid! isEnabled:bool priority:int64 "
        "applicationBundleIdentifier:text? titleContains:text? clientID:uuid projectID:uuid "
        "billableOverride:bool?\n"
        "ExclusionRuleEntity: id:uuid! isEnabled:bool priority:int64 "
        "applicationBundleIdentifier:text? titleContains:text?\n"
        "SegmentReviewEntity: segmentID:uuid! assignedClientID:uuid? assignedProjectID:uuid? "
        "assignedBillable:bool? isIgnored:bool isConfirmed:bool\n"
        "ReviewedWorkItemEntity: id:uuid! dayStart:date dayTimeZoneIdentifier:text start:date "
        "end:date originRaw:text clientID:uuid projectID:uuid isBillable:bool "
        "itemDescription:text? slices->ReviewedSourceSliceEntity.item\n"
        "ReviewedSourceSliceEntity: segmentID:uuid start:date end:date\n"
        "DayReviewApprovalEntity: dayID:text! dayStart:date dayTimeZoneIdentifier:text "
        "revision:text approvedAt:date\n"
        "ReviewedDispositionEntity: itemID:uuid! dispositionRaw:text\n"
        "ClientBillingEntity: clientID:uuid! hourlyRate:decimal? roundingRaw:text?\n"
        "ProjectBillingEntity: projectID:uuid! hourlyRate:decimal? roundingRaw:text?\n"
        "BillingSettingsEntity: key:text! currencyCode:text?\n"
        "ExportSnapshotEntity: id:uuid! createdAt:date formatRaw:text modeRaw:text "
        "includesDate:bool=true includesClient:bool=true includesProject:bool=true "
        "includesDuration:bool=true includesTimeOfDay:bool includesDescription:bool "
        "includesBillableState:bool includesRateAndAmount:bool rangeStartDayID:text "
        "rangeStartDate:date rangeStartTimeZoneIdentifier:text rangeEndDayID:text "
        "rangeEndDate:date rangeEndTimeZoneIdentifier:text clientFilterID:uuid? "
        "clientFilterName:text? projectFilterID:uuid? projectFilterName:text? currencyCode:text? "
        "totalsActualSeconds:decimal totalsBilledSeconds:decimal totalsBillableSeconds:decimal "
        "totalsNonBillableSeconds:decimal totalsAmount:decimal? totalsUnpricedLineCount:int64 "
        "lines->ExportLineEntity.snapshot days->ExportDayRevisionEntity.snapshot\n"
        "ExportLineEntity: position:int64 dayID:text dayStart:date timeZoneIdentifier:text "
        "start:date end:date clientName:text projectName:text itemDescription:text? "
        "actualSeconds:decimal billedSeconds:decimal isBillable:bool hourlyRate:decimal? "
        "amount:decimal? currencyCode:text? roundingRaw:text\n"
        "ExportDayRevisionEntity: position:int64 dayID:text dayStart:date timeZoneIdentifier:text "
        "revision:text\n"
        "SegmentBrowserDomainEntity: segmentID:uuid! host:text\n"
        "RuleBrowserDomainEntity: ruleID:uuid! ruleKindRaw:text host:text\n"
        "BillingRoundingEntity: key:text! roundingRaw:text?\n");
}
