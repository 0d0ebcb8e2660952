/*
 * Tests HiddenTrayBarPlacement, which decides whether the bar is presented. A change in the wanted
 * state applies at once while the pointer is outside the window. While the pointer is inside, the
 * change waits until the pointer leaves or the window is laid out anew. Each parameter case is a
 * sequence of steps, with the expected presentation after each step and the total count of
 * isPresentedChanged signals.
 */
#include "shell/model/HiddenTrayBarPlacement.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

// What the user does around the bar, and where it stands afterwards.
enum class Step { want, unwant, pointerIn, pointerOut, laidOutAnew };

// presentedAfterEach has one entry per step; notifications counts the changes over the whole case.
struct PlacementCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<bool> presentedAfterEach;
    int notifications;
};

// Maps each step to its single placement call.
void apply(HiddenTrayBarPlacement& placement, Step step) {
    switch (step) {
    case Step::want:
        placement.setWanted(true);
        break;
    case Step::unwant:
        placement.setWanted(false);
        break;
    case Step::pointerIn:
        placement.setPointerInWindow(true);
        break;
    case Step::pointerOut:
        placement.setPointerInWindow(false);
        break;
    case Step::laidOutAnew:
        placement.windowLaidOutAnew();
        break;
    }
}

class HiddenTrayBarPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(HiddenTrayBarPlacementTest, NeverMovesTheContentUnderThePointer) {
    const PlacementCase& c = GetParam();
    HiddenTrayBarPlacement placement;
    QSignalSpy changed(&placement, &HiddenTrayBarPlacement::isPresentedChanged);
    // Guards the loop against indexing past the shorter list.
    ASSERT_EQ(c.steps.size(), c.presentedAfterEach.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        apply(placement, c.steps[i]);
        EXPECT_EQ(placement.isPresented(), c.presentedAfterEach[i]) << "after step " << i;
    }
    EXPECT_EQ(changed.count(), c.notifications);
}

using S = Step;
// The name lambda turns each case's name into its test name. In the undone case, want and then
// unwant while inside cancel out, so leaving shows nothing and emits nothing. In the layout case,
// the layout applies the waiting want with the pointer still inside, and the unwant waits for the
// next layout.
INSTANTIATE_TEST_SUITE_P(
    Placements, HiddenTrayBarPlacementTest,
    ::testing::Values(
        PlacementCase{
            "PointerOutsideFollowsAtOnce", {S::want, S::unwant, S::want}, {true, false, true}, 3},
        PlacementCase{"PointerInsideWaitsUntilItLeaves",
                      {S::pointerIn, S::want, S::pointerIn, S::pointerOut},
                      {false, false, false, true},
                      1},
        PlacementCase{"AWaitingRemovalAlsoWaits",
                      {S::want, S::pointerIn, S::unwant, S::pointerOut},
                      {true, true, true, false},
                      2},
        PlacementCase{"AChangeUndoneBeforeThePointerLeavesNeverShows",
                      {S::pointerIn, S::want, S::unwant, S::pointerOut},
                      {false, false, false, false},
                      0},
        PlacementCase{"AWindowLaidOutAnewTakesTheChangeWithThePointerInside",
                      {S::pointerIn, S::want, S::laidOutAnew, S::unwant, S::laidOutAnew},
                      {false, false, true, true, false},
                      2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace marrowby
