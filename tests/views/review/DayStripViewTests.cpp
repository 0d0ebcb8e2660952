/*
 * Drives a DayStripView over a ReviewWorkspace on the shared review model fixture. The strip sits
 * in a plain parent widget, which is shown and exposed before any input arrives. seed() stores
 * three ten-minute blocks and the rules that leave two of them unresolved. The tests then click
 * and hover at the centres barRect reports, walk the unresolved blocks through the accessible
 * action interface, and check that the strip hides itself while the loaded day has no bars.
 */
#include "app/review/ReviewModelFixture.h"

#include "review/model/ReviewWorkspace.h"
#include "review/view/DayStripView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

using namespace marrowby;
using namespace marrowby::reviewtest;
using namespace Qt::Literals::StringLiterals;

namespace {

class DayStripViewTest : public test::ReviewModelTest {
protected:
    ReviewWorkspace workspace{&model};
    QWidget host; // the strip lies in its parent's layout, as on the review screen
    DayStripView* strip = nullptr;

    // Unresolved: the unassigned block (0) and the block with conflicting rules (1000); the
    // rule-assigned block (2000) is resolved.
    void seed() {
        ruleFor(kB, toP1, 0);
        ruleFor(kB, toP4, 1);
        ruleFor(kC, toP1);
        save({work(id(1), kA, 0, 600), work(id(2), kB, 1000, 1600), work(id(3), kC, 2000, 2600)});
        connectStores();
    }
    void show() {
        // The strip is created only here, so a test that skips seed() builds it over a day with
        // nothing stored.
        strip = new DayStripView(workspace, &host);
        strip->setGeometry(0, 0, 800, 36);
        host.resize(800, 36);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QPoint centreOf(const QUuid& id) { return strip->barRect(id).center().toPoint(); }
};

TEST_F(DayStripViewTest, ClickingABarSelectsItsSubject) {
    seed();
    show();
    const QUuid clean = subjectAt(2000).id();
    QTest::mouseClick(strip, Qt::LeftButton, {}, centreOf(clean));
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{clean});
    EXPECT_EQ(strip->barRect(clean).height(), 14) << "the selected bar is drawn taller";

    // The label row above takes no clicks.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(centreOf(clean).x(), 4));
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{clean});

    QTest::mouseMove(strip, centreOf(subjectAt(0).id()));
    EXPECT_EQ(strip->hoveredID(), subjectAt(0).id());
    EXPECT_EQ(strip->barLabel(subjectAt(0).id()), u"09:00 AM\u201309:10 AM \u00B7 Unassigned"_s);
    // Between the first two bars.
    QTest::mouseMove(strip, QPoint(8 + 784 * 800 / 2600, 30));
    EXPECT_EQ(strip->hoveredID(), std::nullopt);
}

TEST_F(DayStripViewTest, AccessibleActionsMoveBetweenUnresolvedBlocks) {
    seed();
    show();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(strip);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->text(QAccessible::Name), u"Day timeline"_s);
    // Only the blocks at 0 and 1000 count as unresolved, and the earlier one is at 09:00 AM.
    EXPECT_EQ(element->text(QAccessible::Value), u"2 unresolved blocks, first at 09:00 AM"_s);
    EXPECT_EQ(element->childCount(), 0) << "bars and labels are not exposed";
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->actionNames(),
              (QStringList{u"Next Unresolved"_s, u"Previous Unresolved"_s}));

    // Nothing is selected at first, so Next picks the earliest unresolved block (0), then the one
    // at 1000; Previous steps back to 0.
    actions->doAction(u"Next Unresolved"_s);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{subjectAt(0).id()});
    actions->doAction(u"Next Unresolved"_s);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{subjectAt(1000).id()});
    actions->doAction(u"Previous Unresolved"_s);
    EXPECT_EQ(model.selectedSubjectIDs(), QSet<QUuid>{subjectAt(0).id()});
}

TEST_F(DayStripViewTest, HiddenWhileTheDayHasNoBars) {
    connectStores();
    show();
    EXPECT_FALSE(strip->isVisible());
    save({work(id(1), kA, 0, 600)});
    // reload() makes the model read the block just saved, and the strip reappears once the day has
    // a bar.
    reload();
    EXPECT_TRUE(strip->isVisible());
}

} // namespace
