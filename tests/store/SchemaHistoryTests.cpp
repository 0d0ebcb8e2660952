/*
 * Checks the schema history: the nine version descriptions, the eight migration stages between
 * them, and real stores built at each version. Entity lists and attribute orders are compared
 * against spelled-out strings. Entities carried between versions must be unchanged except where a
 * stage rebuilds them. StoreAtVersion opens actual files to show that a store's table shape
 * identifies exactly one version. The last test works out a stage between two descriptions
 * directly, to show it emits statements only for what differs.
 */
#include "support/StoreAtVersion.h"

#include "store/StoreError.h"
#include "store/schema/BrevantileMigrationPlan.h"
#include "store/schema/BrevantileSchemaHistory.h"
#include "store/schema/BrevantileSchemaV9.h"
#include "store/schema/SchemaMigration.h"
#include "store/schema/StoreShape.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marrowby;
using namespace marrowby::test;

namespace {

// Keeps the declared order, so the comparisons also check entity order, not just membership.
QStringList entityNames(const SchemaVersionDescription& schema) {
    QStringList names;
    for (const auto& entity : schema.models)
        names.append(entity.name);
    return names;
}

QStringList attributeNames(const EntityDescription& entity) {
    QStringList names;
    for (const auto& attribute : entity.attributes)
        names.append(attribute.name);
    return names;
}

// Drops empty pieces, so the trailing spaces in the fragments below add no empty names, and an
// empty string gives an empty list.
QStringList split(const char* names) {
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

TEST(SchemaHistory, EachVersionListsItsEntitiesInOrder) {
    // Each fragment except v6 ends in a space, so the fragments concatenate into one
    // space-separated list.
    const char* const v2 = "ActivitySegmentEntity ClientEntity ProjectEntity AttributionRuleEntity "
                           "ExclusionRuleEntity SegmentReviewEntity ";
    const char* const v3 = "ReviewedWorkItemEntity ReviewedSourceSliceEntity "
                           "DayReviewApprovalEntity ";
    const char* const v5 = "ClientBillingEntity ProjectBillingEntity BillingSettingsEntity "
                           "ExportSnapshotEntity ExportLineEntity ExportDayRevisionEntity ";
    const char* const v6 = "SegmentBrowserDomainEntity RuleBrowserDomainEntity";
    // Version 8 places ClientAppearanceEntity right after ClientEntity, so its list cannot be
    // built by appending and is written out in full.
    const QString v8 = QStringLiteral(
        "ActivitySegmentEntity ClientEntity ClientAppearanceEntity ProjectEntity "
        "AttributionRuleEntity ExclusionRuleEntity SegmentReviewEntity ReviewedWorkItemEntity "
        "ReviewedSourceSliceEntity DayReviewApprovalEntity ReviewedDispositionEntity "
        "ClientBillingEntity ProjectBillingEntity BillingSettingsEntity ExportSnapshotEntity "
        "ExportLineEntity ExportDayRevisionEntity SegmentBrowserDomainEntity "
        "RuleBrowserDomainEntity");
    // Entry k-1 is version k. Version 4 ends with ReviewedDispositionEntity and needs no trailing
    // space. Versions 6 and 7 list the same entities, because version 7 changes only the export
    // snapshot's columns.
    const QList<QString> expected{QStringLiteral("ActivitySegmentEntity"),
                                  QString::fromLatin1(v2),
                                  QString::fromLatin1(v2) + QString::fromLatin1(v3),
                                  QString::fromLatin1(v2) + QString::fromLatin1(v3) +
                                      QStringLiteral("ReviewedDispositionEntity"),
                                  QString::fromLatin1(v2) + QString::fromLatin1(v3) +
                                      QStringLiteral("ReviewedDispositionEntity ") +
                                      QString::fromLatin1(v5),
                                  QString::fromLatin1(v2) + QString::fromLatin1(v3) +
                                      QStringLiteral("ReviewedDispositionEntity ") +
                                      QString::fromLatin1(v5) + QString::fromLatin1(v6),
                                  QString::fromLatin1(v2) + QString::fromLatin1(v3) +
                                      QStringLiteral("ReviewedDispositionEntity ") +
                                      QString::fromLatin1(v5) + QString::fromLatin1(v6),
                                  v8,
                                  v8 + QStringLiteral(" BillingRoundingEntity")};

    const auto& schemas = BrevantileMigrationPlan::schemas();
    ASSERT_EQ(schemas.size(), 9);
    for (int version = 1; version <= 9; ++version) {
        SCOPED_TRACE(version);
        const auto& schema = *schemas[version - 1];
        // Pointer equality: the lookup hands back the very object held in schemas(), not an equal
        // copy.
        EXPECT_EQ(BrevantileMigrationPlan::schema(version), &schema);
        EXPECT_EQ(schema.versionIdentifier, (SchemaVersionIdentifier{version, 0, 0}));
        // For example, version 3 is v2 + v3, nine names from ActivitySegmentEntity to
        // DayReviewApprovalEntity.
        EXPECT_EQ(entityNames(schema), split(expected[version - 1].toLatin1().constData()));
    }
    // Versions outside 1 to 9 give nullptr rather than throwing.
    EXPECT_EQ(BrevantileMigrationPlan::schema(0), nullptr);
    EXPECT_EQ(BrevantileMigrationPlan::schema(10), nullptr);
}

// An entity a version takes over is the very declaration of the version before; only the
// export snapshot changes on the way (versions 7 and 8).
TEST(SchemaHistory, EntitiesCarryOverUnchangedExceptTheExportSnapshot) {
    const auto& schemas = BrevantileMigrationPlan::schemas();
    for (int version = 2; version <= 9; ++version) {
        for (const auto& entity : schemas[version - 1]->models) {
            // Entities new in this version have no predecessor to compare against, so they are
            // skipped.
            const EntityDescription* before = schemas[version - 2]->entity(entity.name);
            if (!before)
                continue;
            // The check runs both ways: an unexpected difference fails, and so does an expected
            // snapshot change that did not happen.
            const bool changes = entity.name == QLatin1String("ExportSnapshotEntity") &&
                                 (version == 7 || version == 8);
            // Indexes on expressions are how reads are served, not what a version holds.
            EntityDescription unindexed = entity;
            // Only the newer side's expression indexes are cleared before comparing, so a later
            // version adding one does not count as a change.
            unindexed.indexedExpressions.clear();
            EXPECT_EQ(*before == unindexed, !changes)
                << entity.name.toStdString() << " in version " << version;
        }
    }
    // Version 9 is version 8 with the default rounding added at the end; the indexes the
    // store's reads need are not part of a version's shape.
    const auto withoutIndexes = [](QList<EntityDescription> models) {
        // The lambda takes its list by value, so clearing indexes changes only the copy and never
        // the static descriptions.
        for (auto& entity : models) {
            entity.indexedAttributes.clear();
            entity.indexedExpressions.clear();
        }
        return models;
    };
    auto v9 = withoutIndexes(BrevantileSchemaV9::schema().models);
    // takeLast both checks that the rounding entity comes last and removes it, so the rest can be
    // compared with version 8 as a whole.
    EXPECT_EQ(v9.takeLast().name, QStringLiteral("BillingRoundingEntity"));
    EXPECT_EQ(v9, withoutIndexes(BrevantileSchemaV8::schema().models));
}

// Version 5 has head + older + tail. Version 7 inserts the four newer flags after the older ones,
// and version 8 moves them in front of the older ones.
TEST(SchemaHistory, ExportSnapshotGainsFourFlagsThenMovesThem) {
    // Each piece ends in a space so the pieces concatenate cleanly; the same space matters for the
    // whole-name match further down.
    const QString head = QStringLiteral("id createdAt formatRaw modeRaw ");
    const QString older = QStringLiteral(
        "includesTimeOfDay includesDescription includesBillableState includesRateAndAmount ");
    const QString newer =
        QStringLiteral("includesDate includesClient includesProject includesDuration ");
    const QString tail = QStringLiteral(
        "rangeStartDayID rangeStartDate rangeStartTimeZoneIdentifier rangeEndDayID rangeEndDate "
        "rangeEndTimeZoneIdentifier clientFilterID clientFilterName projectFilterID "
        "projectFilterName currencyCode totalsActualSeconds totalsBilledSeconds "
        "totalsBillableSeconds totalsNonBillableSeconds totalsAmount totalsUnpricedLineCount");
    const auto snapshot = [](const SchemaVersionDescription& schema) {
        return *schema.entity(QStringLiteral("ExportSnapshotEntity"));
    };
    const auto v5 = snapshot(BrevantileSchemaV5::schema());
    const auto v7 = snapshot(BrevantileSchemaV7::schema());
    const auto v8 = snapshot(BrevantileSchemaV8::schema());
    EXPECT_EQ(attributeNames(v5), split((head + older + tail).toLatin1().constData()));
    EXPECT_EQ(attributeNames(v7), split((head + older + newer + tail).toLatin1().constData()));
    EXPECT_EQ(attributeNames(v8), split((head + newer + older + tail).toLatin1().constData()));
    // Counted with the two relationships to lines and days.
    EXPECT_EQ(v5.attributes.size() + v5.relationships.size(), 27);
    // 27 is 4 head + 4 older + 17 tail attributes plus 2 relationships. Version 8 adds the four
    // newer flags, giving 31.
    EXPECT_EQ(v8.attributes.size() + v8.relationships.size(), 31);

    for (const auto& attribute : v8.attributes) {
        // Matching the name plus a space restricts the match to whole entries of the
        // space-separated list.
        const bool isNewer = newer.contains(attribute.name + QLatin1Char(' '));
        // Only the four newer flags carry a default, and each default is true.
        EXPECT_EQ(attribute.defaultValue.has_value(), isNewer) << attribute.name.toStdString();
        if (isNewer) {
            EXPECT_TRUE(attribute.defaultValue->boolean);
            // Moving a flag must not alter its declaration, so each one must equal version 7's. A
            // flag missing from version 7 compares against an empty AttributeDescription and so
            // fails.
            EXPECT_EQ(v7.attribute(attribute.name) ? *v7.attribute(attribute.name)
                                                   : AttributeDescription{},
                      attribute);
        }
    }
    for (const auto& schema : {&BrevantileSchemaV5::schema(), &BrevantileSchemaV7::schema(),
                               &BrevantileSchemaV8::schema()}) {
        const auto lines = schema->ownerOf(QStringLiteral("ExportLineEntity"));
        const auto days = schema->ownerOf(QStringLiteral("ExportDayRevisionEntity"));
        // ASSERT ends the test before the dereferences below if either child entity has no owner.
        ASSERT_TRUE(lines && days);
        EXPECT_EQ(lines->owner->name, QStringLiteral("ExportSnapshotEntity"));
        EXPECT_EQ(lines->relationship->inverse, QStringLiteral("snapshot"));
        EXPECT_EQ(days->relationship->inverse, QStringLiteral("snapshot"));
    }
}

TEST(MigrationPlan, EachStageCreatesOnlyWhatTheNextVersionAdds) {
    struct Expected {
        const char* created;
        const char* rebuilt;
    };
    // Entry k-1 describes stage k, which goes from version k to k+1. Only stages 6 and 7 rebuild
    // ExportSnapshotEntity, matching the snapshot changes in versions 7 and 8.
    const Expected expected[] = {
        {"ClientEntity ProjectEntity AttributionRuleEntity ExclusionRuleEntity "
         "SegmentReviewEntity",
         ""},
        {"ReviewedWorkItemEntity ReviewedSourceSliceEntity DayReviewApprovalEntity", ""},
        {"ReviewedDispositionEntity", ""},
        {"ClientBillingEntity ProjectBillingEntity BillingSettingsEntity ExportSnapshotEntity "
         "ExportLineEntity ExportDayRevisionEntity",
         ""},
        {"SegmentBrowserDomainEntity RuleBrowserDomainEntity", ""},
        {"", "ExportSnapshotEntity"},
        {"ClientAppearanceEntity", "ExportSnapshotEntity"},
        {"BillingRoundingEntity", ""},
    };
    const auto& stages = BrevantileMigrationPlan::stages();
    ASSERT_EQ(stages.size(), 8);
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const auto& stage = stages[k - 1];
        EXPECT_EQ(stage.fromVersion, k);
        EXPECT_EQ(stage.toVersion, k + 1);
        EXPECT_EQ(stage.createdEntities, split(expected[k - 1].created));
        EXPECT_EQ(stage.rebuiltEntities, split(expected[k - 1].rebuilt));
        // Foreign keys must be switched off for exactly the stages that rebuild a table, here
        // stages 6 and 7.
        EXPECT_EQ(stage.needsForeignKeysOff(), !stage.rebuiltEntities.isEmpty());
        // No stage statement may start by deleting rows.
        for (const QString& statement : stage.statements)
            EXPECT_FALSE(statement.startsWith(QStringLiteral("DELETE"))) << statement.toStdString();
    }
}

// A store built from a version's description is recognised as that version and no other;
// the test helper builds the same stores an earlier build would have left.
TEST(SchemaHistory, StoreOfEachVersionIsRecognisedByItsShape) {
    QTemporaryDir directory;
    QStringList shapes;
    for (int version = 1; version <= 9; ++version) {
        SCOPED_TRACE(version);
        // Each version gets its own file in a temporary directory that is removed when the test
        // ends.
        StoreAtVersion store(directory.filePath(QStringLiteral("v%1.store").arg(version)), version);
        EXPECT_EQ(openableSchemaVersion(store.connection()), version);
        shapes.append(storeShape(store.connection()));
        // The shape read back from the file must equal the shape computed from the description.
        EXPECT_EQ(shapes.last(), schemaShape(store.schema()));
        // Each shape is compared with all earlier ones, so no two versions may share a shape. For
        // example, versions 6 and 7 differ only in the snapshot's columns.
        EXPECT_FALSE(shapes.mid(0, version - 1).contains(shapes.last()));
        // The same tables under another version number are refused.
        store.connection().exec("PRAGMA user_version = " + std::to_string(version % 9 + 1));
        EXPECT_THROW(openableSchemaVersion(store.connection()), UnsupportedSchemaError);
    }
}

TEST(SchemaHistory, UniqueAttributesOfEarlierVersionsHold) {
    QTemporaryDir directory;
    // A fresh version-1 store, to show that the uniqueness of that era is enforced on disk and not
    // only in the current schema.
    StoreAtVersion store(directory.filePath(QStringLiteral("v1.store")), 1);
    const QVariantMap segment{{QStringLiteral("id"), QStringLiteral("A")},
                              {QStringLiteral("start"), 1.0},
                              {QStringLiteral("end"), 2.0},
                              {QStringLiteral("kindRaw"), QStringLiteral("work")},
                              {QStringLiteral("evidenceRaw"), QStringLiteral("none")},
                              {QStringLiteral("originRaw"), QStringLiteral("observed")},
                              {QStringLiteral("timeZoneIdentifier"), QStringLiteral("UTC")},
                              {QStringLiteral("utcOffsetSeconds"), 0}};
    store.insert(QStringLiteral("ActivitySegmentEntity"), segment);
    // Inserting the same id a second time must fail.
    EXPECT_ANY_THROW(store.insert(QStringLiteral("ActivitySegmentEntity"), segment));
}

// The stages are worked out from the descriptions alone, so any pair of versions gets the
// smallest step: an added index is only created, and no entity is ever dropped.
TEST(MigrationPlan, StageBetweenDescriptionsChangesOnlyWhatDiffers) {
    // A copy of version 1, relabelled as version 2, with one attribute index added to its first
    // entity.
    SchemaVersionDescription indexed = BrevantileSchemaV1::schema();
    indexed.versionIdentifier = {2, 0, 0};
    indexed.models.first().indexedAttributes.append(QStringLiteral("kindRaw"));
    const auto stage = LightweightStage::between(BrevantileSchemaV1::schema(), indexed);
    EXPECT_TRUE(stage.createdEntities.isEmpty());
    EXPECT_TRUE(stage.rebuiltEntities.isEmpty());
    // The index is named entity_attribute, and every identifier is double-quoted.
    EXPECT_EQ(stage.statements,
              QStringList{QStringLiteral("CREATE INDEX \"ActivitySegmentEntity_kindRaw\" ON "
                                         "\"ActivitySegmentEntity\" (\"kindRaw\")")});

    // Going from version 2 back to version 1 would drop entities, so working out the stage throws
    // std::logic_error.
    EXPECT_THROW(
        LightweightStage::between(BrevantileSchemaV2::schema(), BrevantileSchemaV1::schema()),
        std::logic_error);
    // Identical descriptions give a stage with no statements.
    EXPECT_TRUE(
        LightweightStage::between(BrevantileSchemaV9::schema(), BrevantileSchemaV9::schema())
            .statements.isEmpty());
}
