#include "domain/TextFormats.h"
#include "store/SegmentReviewEntity.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "store/schema/SchemaSql.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

// Writes `row` through the store's own statement and reads it back the way a fetch does.
SegmentReviewEntity throughStore(const SegmentReviewEntity& row) {
    // A new in-memory container per call means the single unfiltered SELECT below can only meet
    // the row just inserted.
    const auto container = StoreContainer::openInMemory();
    auto connection = container->openConnection();
    SQLite::Statement insert(*connection,
                             insertStatement(SegmentReviewEntity::description()).toStdString());
    row.bind(insert);
    insert.exec();
    SQLite::Statement select(*connection, QStringLiteral("SELECT %1 FROM SegmentReviewEntity")
                                              .arg(columnList(SegmentReviewEntity::description()))
                                              .toStdString());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(select.executeStep());
    return SegmentReviewEntity::fromRow(select);
}

} // namespace

TEST(SegmentReviewEntity, ReviewsReadBackEqual) {
    const QUuid segmentID = QUuid::createUuid();
    const AttributionAssignment assignment{QUuid::createUuid(), QUuid::createUuid(), true};
    for (const auto& review :
         {SegmentReview{assignment, false, true},
          SegmentReview{AttributionAssignment{assignment.clientID, assignment.projectID, false},
                        false, false},
          SegmentReview{std::nullopt, true, false}, SegmentReview{assignment, true, true}}) {
        // Each review covers one shape: assigned and billable, assigned but not billable,
        // unassigned, and assigned with both review flags set.
        const auto row = throughStore(SegmentReviewEntity(segmentID, review));
        EXPECT_EQ(row.segmentID, uuidText(segmentID));
        // The nullable client column is filled exactly when the review has an assignment, so an
        // assignment whose billable flag is false must still come back as present.
        EXPECT_EQ(row.assignedClientID.has_value(), review.assignment.has_value());
        EXPECT_EQ(row.toDomain(), review);
    }
}

TEST(SegmentReviewEntity, PartialAssignmentIsUnreadable) {
    const QUuid segmentID = QUuid::createUuid();
    const QString client = uuidText(QUuid::createUuid());
    const QString project = uuidText(QUuid::createUuid());
    struct Case {
        const char* name;
        std::optional<QString> client, project;
        std::optional<bool> billable;
    };
    for (const auto& c :
         {Case{"no billability", client, project, std::nullopt},
          Case{"only billability", std::nullopt, std::nullopt, false},
          Case{"no project", client, std::nullopt, true},
          Case{"client is not an identifier", QStringLiteral("acme"), project, true}}) {
        SCOPED_TRACE(c.name);
        // Starts from an empty review and then sets the three assignment columns by hand into
        // combinations that bind does not produce from a SegmentReview.
        SegmentReviewEntity row(segmentID, SegmentReview{});
        row.assignedClientID = c.client;
        row.assignedProjectID = c.project;
        row.assignedBillable = c.billable;
        try {
            throughStore(row).toDomain();
            ADD_FAILURE() << "the row was read";
        } catch (const PersistenceError& error) {
            // Every case is reported against the segment's identifier with the single field name
            // review.assignment, whichever column is missing or malformed, and the message embeds
            // that field.
            EXPECT_EQ(error, PersistenceError::unreadableRecord(
                                 segmentID, QStringLiteral("review.assignment")));
            EXPECT_EQ(error.message(), QStringLiteral("A stored activity record could not be read "
                                                      "(field: review.assignment)."));
        }
    }
}
