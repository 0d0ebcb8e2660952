/*
 * Tests the capture coordinator's evidence barrier around a deletion, on the shared CaptureHarness
 * with the editor in front. resolveEvidenceForDeletion saves what capture holds; on success it
 * raises a barrier that holds writes back until releaseAfterDeletion. On a store failure it
 * reports the unsaved count and leaves no barrier. holdsUnsavedEvidence says whether unsaved
 * evidence reaches into a given range, or exists at all when given nullopt.
 */
#include "support/CaptureHarness.h"

using namespace marrowby;
using marrowby::test::awaitTask;
using marrowby::test::CaptureHarness;

namespace {

class CaptureBarrierTest : public CaptureHarness {
protected:
    void SetUp() override {
        frontmost->current = FrontmostApplicationSnapshot{editor, kEditorPid, {}};
    }
    // Turns two wall times into a DateInterval through the harness's at().
    DateInterval between(const char* from, const char* to) { return {at(from), at(to)}; }
};

} // namespace

TEST_F(CaptureBarrierTest, HoldsUnsavedEvidenceWhenItReachesIntoTheRange) {
    build();
    EXPECT_FALSE(coordinator->holdsUnsavedEvidence(std::nullopt)); // stopped
    start();                                                       // open segment from 09:00
    EXPECT_TRUE(coordinator->holdsUnsavedEvidence(std::nullopt));
    advanceTo("2026-05-04T10:00:00");
    // The open segment runs from 09:00 to now, 10:00. A range from 10:30 misses it, one from 08:00
    // to 09:30 overlaps it, and one from 07:00 to 08:00 lies wholly before it.
    EXPECT_FALSE(
        coordinator->holdsUnsavedEvidence(between("2026-05-04T10:30:00", "2026-05-04T11:00:00")));
    EXPECT_TRUE(
        coordinator->holdsUnsavedEvidence(between("2026-05-04T08:00:00", "2026-05-04T09:30:00")));
    EXPECT_FALSE(
        coordinator->holdsUnsavedEvidence(between("2026-05-04T07:00:00", "2026-05-04T08:00:00")));
    // A pending segment counts from its start alone.
    repository->failAlways = true;
    // With every save failing, the editor segment ended by this activation stays pending instead
    // of saved.
    bringToFront(terminal, kTerminalPid);
    EXPECT_TRUE(
        coordinator->holdsUnsavedEvidence(between("2026-05-04T09:05:00", "2026-05-04T09:10:00")));
}

TEST_F(CaptureBarrierTest, ResolvedBarrierSavesEverythingAndHoldsWritesUntilReleased) {
    start();
    advanceTo("2026-05-04T10:00:00");
    // Resolving at 10:00 saves the open segment, cut at that instant.
    EXPECT_EQ(awaitTask(coordinator->resolveEvidenceForDeletion()),
              CaptureWriterBarrierOutcome::resolved());
    EXPECT_TRUE(coordinator->isEvidenceBarrierActive());
    ASSERT_EQ(repository->saved.size(), 1);
    EXPECT_EQ(repository->saved[0].end, at("2026-05-04T10:00:00"));

    advance(60);
    bringToFront(terminal, kTerminalPid);
    advance(60);
    // The only attempt is the save made while resolving; the activation and the 120 s of capture
    // after it are held back.
    EXPECT_EQ(repository->attempts.size(), 1); // nothing written while held

    // Release writes the held time as a capturePaused gap from 10:00 to 10:02, covering the
    // barrier, and capture goes on with the terminal as the open application.
    awaitTask(coordinator->releaseAfterDeletion());
    EXPECT_FALSE(coordinator->isEvidenceBarrierActive());
    ASSERT_EQ(repository->saved.size(), 2);
    EXPECT_EQ(repository->saved[1].gapReason, GapReason::capturePaused);
    EXPECT_EQ(repository->saved[1].start, at("2026-05-04T10:00:00"));
    EXPECT_EQ(repository->saved[1].end, at("2026-05-04T10:02:00"));
    EXPECT_EQ(coordinator->builder().open()->application, terminal);
}

TEST_F(CaptureBarrierTest, FailingStoreLeavesTheBarrierDownWithTheUnsavedCount) {
    start();
    repository->failAlways = true;
    advance(60);
    bringToFront(terminal, kTerminalPid);
    advance(60);
    // Two segments are unsaved: the editor's from 09:00 to 09:01, and the terminal's, cut at 09:02
    // by the resolve.
    EXPECT_EQ(awaitTask(coordinator->resolveEvidenceForDeletion()),
              CaptureWriterBarrierOutcome::unresolved(2));
    EXPECT_FALSE(coordinator->isEvidenceBarrierActive());
    // Capture goes on: the front application is observed again at the cut.
    ASSERT_TRUE(coordinator->builder().open());
    EXPECT_EQ(coordinator->builder().open()->application, terminal);
    EXPECT_EQ(coordinator->builder().open()->start, at("2026-05-04T09:02:00"));
    awaitTask(coordinator->releaseAfterDeletion()); // no barrier: nothing happens

    repository->failAlways = false;
    advance(60);
    bringToFront(editor, kEditorPid);
    // Once the store works again, the next activation writes the pending segments, and the set of
    // ids shows that none was saved twice.
    EXPECT_TRUE(coordinator->pendingSegments().isEmpty());
    QSet<QUuid> ids;
    for (const ActivitySegment& segment : repository->saved)
        ids.insert(segment.id);
    EXPECT_EQ(ids.size(), repository->saved.size()); // nothing saved twice
}

TEST_F(CaptureBarrierTest, ReleaseDuringAPauseKeepsThePauseGapOpen) {
    start();
    advance(60);
    coordinator->requestPause(std::nullopt, 0, clock->now());
    drain();
    EXPECT_EQ(awaitTask(coordinator->resolveEvidenceForDeletion()),
              CaptureWriterBarrierOutcome::resolved());
    advance(60);
    awaitTask(coordinator->releaseAfterDeletion());
    // Releasing during a pause keeps the paused state and its open gap instead of resuming
    // capture.
    EXPECT_EQ(coordinator->currentStatus().runtime, CaptureRuntimeState::paused(std::nullopt));
    ASSERT_TRUE(coordinator->builder().open());
    EXPECT_EQ(coordinator->builder().open()->gapReason, GapReason::capturePaused);
}

TEST_F(CaptureBarrierTest, StoppedCoordinatorAnswersAtOnce) {
    build();
    // With capture not running there is nothing to save, so resolution is immediate and no barrier
    // is raised.
    EXPECT_EQ(awaitTask(coordinator->resolveEvidenceForDeletion()),
              CaptureWriterBarrierOutcome::resolved());
    awaitTask(coordinator->releaseAfterDeletion());
    EXPECT_FALSE(coordinator->isEvidenceBarrierActive());
}
