#include "shell/view/AboutBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace marrowby;

// The window manager draws the box's title in its title bar beside its buttons: the box is wide
// enough for the whole title, cannot be resized, and shows the version; OK and Escape close it.
TEST(AboutBoxView, ShowsItsWholeTitleAndTheVersion) {
    AboutBox box(QStringLiteral("0.1.0"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Marrowby"));
    // A title-bar font a little larger than the application's, and three buttons of 24 px.
    QFont titleFont = QApplication::font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    titleFont.setBold(true);
    EXPECT_GE(box.width(), QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 4 * 24);
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_EQ(box.versionLabel()->text(), QStringLiteral("Version 0.1.0"));
    EXPECT_GE(box.versionLabel()->width(), box.versionLabel()->sizeHint().width());

    QTest::mouseClick(box.okButton(), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    box.show();
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
}
