#pragma once

#include "engines/ReviewTestData.h"
#include "support/AwaitTask.h"
#include "support/FixedTimeSource.h"
#include "support/InMemoryStore.h"
#include "support/ObservedReviewStore.h"
#include "support/ObservedSegmentRepository.h"

#include "app/InstalledApplicationNaming.h"
#include "review/model/ReviewModel.h"
#include "store/PersistentReviewStore.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace marrowby::test {

// No application is installed: names come from the recorded activity.
class NoInstalledApplications final : public InstalledApplicationNaming {
public:
    std::optional<QString> displayName(const QString&) const override { return std::nullopt; }
    std::optional<QIcon> icon(const QString&) const override { return std::nullopt; }
};

// A review model over the real in-memory store, seen through an ObservedReviewStore and an
// ObservedSegmentRepository, on the review test day (2026-03-10 in Berlin; times are seconds
// after 09:00) with the test catalog.
class ReviewModelTest : public ::testing::Test {
protected:
    InMemoryStore memory;
    PersistentReviewStore reviewStore{memory.container};
    ObservedReviewStore observed{reviewStore};
    ObservedSegmentRepository observedSegments{*memory.segments};
    std::shared_ptr<FixedTimeSource> clock =
        std::make_shared<FixedTimeSource>(reviewtest::at(3 * 3600));
    reviewtest::Catalog catalog;
    ReviewModel model{reviewtest::calendar(), clock, std::make_shared<NoInstalledApplications>()};
    LocalDay day = reviewtest::calendar().day(reviewtest::at(0));

    const QString kA = QStringLiteral("org.example.Editor");
    const QString kB = QStringLiteral("org.example.Browser");
    const QString kC = QStringLiteral("org.example.Chat");

    ReviewModelTest() {
        for (const Client& client : catalog.clients)
            awaitTask(reviewStore.saveClient(client));
        for (const Project& project : catalog.projects)
            awaitTask(reviewStore.saveProject(project));
    }

    AttributionAssignment toP1 = {catalog.c1, catalog.p1, true};
    AttributionAssignment toP4 = {catalog.c2, catalog.p4, true};

    void save(const QList<ActivitySegment>& segments) {
        awaitTask(memory.segments->saveSegments(segments));
    }
    void saveItem(const ReviewedWorkItem& item) {
        ReviewedLayerMutation mutation;
        mutation.upserts << item;
        awaitTask(reviewStore.applyReviewedLayerMutation(mutation));
    }
    void saveReviews(const QHash<QUuid, SegmentReview>& reviews) {
        awaitTask(reviewStore.saveSegmentReviews(reviews));
    }
    // Every segment of `bundle` goes to `assignment`'s project by rule.
    void ruleFor(const QString& bundle, const AttributionAssignment& assignment, int priority = 0) {
        awaitTask(reviewStore.saveAttributionRule(
            reviewtest::rule(QUuid::createUuid(), priority, reviewtest::appMatch(bundle),
                             assignment.clientID, assignment.projectID)));
    }
    // Hands the stores to the model and loads the test day.
    void connectStores() {
        model.selectDay(day);
        // The store outlives the model here, so the model need not keep it alive.
        const std::shared_ptr<ActivitySegmentRepository> segments(
            &observedSegments, [](ActivitySegmentRepository*) {});
        awaitTask(model.refreshObservedApplications(segments, ReviewStoreAccess::of(&observed)));
        observed.calls.clear();
        observedSegments.intervalReads = 0;
    }
    void reload() { awaitTask(model.reload()); }
    void select(const QList<QUuid>& ids) {
        model.setSelectedSubjectIDs(QSet<QUuid>(ids.cbegin(), ids.cend()));
    }
    // The subject starting at `seconds`, which must exist.
    ReviewSubject subjectAt(double seconds) const {
        for (const ReviewSubject& subject : model.subjects()) {
            if (subject.start() == reviewtest::at(seconds))
                return subject;
        }
        ADD_FAILURE() << "no subject starts at " << seconds;
        return model.subjects().first();
    }
    // Five rows: an unassigned block (0), a rule-assigned block (1000) touching an included
    // observed item of the same assignment (1600), an item set aside (3000) and a manual item
    // (4000).
    void seedFiveRows() {
        using namespace reviewtest;
        ruleFor(kB, toP1);
        save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600), work(id(3), kC, 1600, 2200),
              work(id(4), kC, 3000, 3600)});
        saveItem(reviewedItem(id(63), id(3), 1600, 2200, toP1));
        saveItem(reviewedItem(id(64), id(4), 3000, 3600, toP1, ReviewedItemDisposition::ignored));
        const CalendarContext cal = calendar();
        saveItem(ReviewedWorkItem(id(65), day, at(4000), at(4600), ReviewedItemOrigin::manual, toP1,
                                  std::nullopt, {}, ReviewedItemDisposition::included, cal));
        connectStores();
        ASSERT_EQ(model.subjects().size(), 5);
    }
    // Lets an edit that a command started without waiting run to its end.
    void settleEdits() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !model.isEditing(); }, 5000))
            << "the edit ends";
    }
    QList<ReviewedWorkItem> storedItems() {
        return awaitTask(reviewStore.reviewedItems(
            DateInterval{day.start, reviewtest::calendar().endOfDay(day)}));
    }
};

} // namespace marrowby::test
