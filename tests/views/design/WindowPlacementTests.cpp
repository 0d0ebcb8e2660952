/*
 * Checks two window-placement helpers against tables of cases, naming each case in any failure.
 * fittedFrame caps a frame's size at the screen's available area, then shifts it until it lies
 * inside. centredFrame centres a size over an anchor, or over the screen when the anchor is empty,
 * and then keeps it on the screen.
 */
#include "design/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace marrowby;

TEST(WindowPlacementTests, AWindowIsShrunkToTheScreenAndMovedOntoIt) {
    // Off the bottom, 300 + 500 = 800 passes 720, so y becomes 720 - 500 = 220. Off the right, 900
    // + 600 passes 1280, so x becomes 1280 - 600 = 680.
    const QRect screen(0, 0, 1280, 720);
    const struct {
        const char* name;
        QRect frame;
        QRect expected;
    } cases[] = {
        {"fits where it is", QRect(100, 100, 640, 520), QRect(100, 100, 640, 520)},
        {"too tall: as tall as the screen, from its top", QRect(340, 120, 600, 743),
         QRect(340, 0, 600, 720)},
        {"runs off the bottom: moved up", QRect(340, 300, 600, 500), QRect(340, 220, 600, 500)},
        {"runs off the right: moved left", QRect(900, 50, 600, 400), QRect(680, 50, 600, 400)},
        {"left of the screen: moved right", QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300)},
        {"larger both ways", QRect(0, 0, 1232, 794), QRect(0, 0, 1232, 720)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fittedFrame(c.frame, screen), c.expected) << c.name;
    // A screen whose available area does not start at the origin (a panel at the top).
    EXPECT_EQ(fittedFrame(QRect(0, 0, 300, 200), QRect(0, 28, 1280, 692)), QRect(0, 28, 300, 200));
}

TEST(WindowPlacementTests, AWindowIsCentredOverItsAnchorAndKeptOnTheScreen) {
    const QRect screen(0, 28, 1280, 692);
    // Over the main window the anchor's centre is (642, 380), giving (642 - 322, 380 - 277) =
    // (320, 103). With no anchor the screen's centre (640, 374) gives (318, 97). In the corner,
    // (-72, -49) is pushed back to the screen's origin (0, 28).
    const QSize setup(644, 554);
    const struct {
        const char* name;
        QRect anchor;
        QRect expected;
    } cases[] = {
        {"over the main window", QRect(40, 60, 1204, 640), QRect(320, 103, 644, 554)},
        {"over a main window in the corner: still on the screen", QRect(0, 28, 500, 400),
         QRect(0, 28, 644, 554)},
        {"no anchor: on the screen", QRect(), QRect(318, 97, 644, 554)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(centredFrame(setup, c.anchor, screen), c.expected) << c.name;
}
