/*
 * Drives the clients screen against a real in-memory store. Each test saves rows straight into the
 * store, and show() loads them into a ClientsModel and builds and shows a ClientsScreen over it.
 * Tests then act through shortcuts, clicks, inspector controls and row menus. Before checking the
 * model, they wait with settle() until store jobs are done and the model's queued edits have
 * drained. The tests cover the empty state, inspector edits, guarded deletion and the refusal
 * notice.
 */
#include "clients/view/ClientsInspector.h"
#include "clients/view/ClientsScreen.h"
#include "design/RefusalNotice.h"
#include "engines/ReviewTestData.h"
#include "store/PersistentReviewStore.h"
#include "support/AwaitTask.h"
#include "support/ReviewStoreTesting.h"
#include "support/Settle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace marrowby {
namespace {

using test::awaitTask;

class ClientsScreenTest : public test::ReviewStoreTest {
protected:
    // Wraps the fixture's store in a shared_ptr with a no-op deleter, so the model can hold it
    // without owning it. The fixture's unique_ptr is what frees the store. Because it belongs to
    // the base class, it is destroyed after the screen and the model.
    std::shared_ptr<PersistentReviewStore> shared{store.get(), [](PersistentReviewStore*) {}};
    ClientsModel model{reviewtest::calendar()};
    std::unique_ptr<ClientsScreen> screen;

    void show() {
        // The same store fills all three store slots of the model.
        model.setStores({shared, shared, shared});
        awaitTask(model.reload());
        // The screen's reload callback blocks until the model has reloaded, so a screen-triggered
        // reload is finished when the callback returns.
        screen = std::make_unique<ClientsScreen>(model, [this] { awaitTask(model.reload()); });
        screen->resize(1000, 640);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    void settle() {
        // Runs the event loop for at least 20 ms and until no store job or pool thread is busy. It
        // then waits separately until the model's queue of edits is empty, because an edit can
        // still be queued after the store goes quiet.
        ASSERT_TRUE(test::settle(std::chrono::milliseconds(20))) << "the screen settles";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.hasQueuedEdits(); }, 30000))
            << "the queued edits end";
    }
    QModelIndex rowNamed(const QString& name) const {
        const QModelIndexList found =
            screen->tree()->model()->match(screen->tree()->model()->index(0, 0), Qt::DisplayRole,
                                           name, 1, Qt::MatchExactly | Qt::MatchRecursive);
        // Gives an invalid index when no row has that exact name anywhere in the tree; the tests
        // use this to check that a row is hidden.
        return found.value(0);
    }
};

TEST_F(ClientsScreenTest, EmptyStateCreatesAClientWhoseNameTakesTheFocusAndRenames) {
    show();
    EXPECT_EQ(screen->currentContent(), screen->emptyState());
    EXPECT_FALSE(screen->newProjectButton()->isEnabled());
    EXPECT_EQ(screen->newProjectButton()->toolTip(),
              QStringLiteral("Select a client first — a project belongs to one"));

    // Ctrl+Shift+N on the screen creates a client, even from the empty state.
    QTest::keyClick(screen.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.clients().size() == 1; }));
    // nameFocusRequest counts requests, so 1 means the new client asked for focus exactly once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.nameFocusRequest() == 1; }));
    EXPECT_EQ(screen->currentContent(), screen->tree());
    QLineEdit* name = screen->inspector()->clientForm()->nameField();
    EXPECT_TRUE(name->hasFocus());
    EXPECT_TRUE(screen->newProjectButton()->isEnabled());

    // Selecting all first makes the typed text replace the new client's default name. The stored
    // name at the check below is trimmed of the surrounding spaces.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("  Northwind Traders "));
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_EQ(model.clients().first().name, QStringLiteral("Northwind Traders"));
    // Leaving the field after Return stores nothing more.
    screen->tree()->setFocus();
    settle();
    EXPECT_EQ(model.clients().size(), 1);

    // The new project belongs to the selected client, which the project form shows by name.
    QTest::mouseClick(screen->newProjectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.projects().size() == 1; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.selectedProject().has_value(); }));
    EXPECT_EQ(screen->inspector()->projectForm()->clientName()->text(),
              QStringLiteral("Northwind Traders"));
}

TEST_F(ClientsScreenTest, ArchivingAndPickingRoundingCommitThroughTheInspector) {
    const Client client{QUuid::createUuid(), QStringLiteral("Acme"), false, std::nullopt};
    awaitTask(store->saveClient(client));
    show();
    screen->tree()->setCurrentIndex(rowNamed(QStringLiteral("Acme")));
    ASSERT_EQ(model.selectedClient()->id, client.id);
    ClientInspectorForm* form = screen->inspector()->clientForm();

    QComboBox* rounding = form->roundingPicker()->comboBox();
    // setCurrentIndex does not emit activated, and only activated stores a pick, so a change made
    // by the program stores nothing.
    rounding->setCurrentIndex(2); // set by the program: nothing is stored
    settle();
    EXPECT_FALSE(model.clientBillingDefaults(client.id).rounding);
    // Emitting activated imitates a user's pick; index 2 of the picker is the six-minute rounding.
    emit rounding->activated(2);
    settle();
    EXPECT_EQ(model.clientBillingDefaults(client.id).rounding, RoundingPolicy::nearestSixMinutes);

    QTest::mouseClick(form->archivedToggle(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(model.client(client.id)->isArchived);
    // The archived client's row is gone from the tree until the show-archived toggle is on.
    EXPECT_FALSE(rowNamed(QStringLiteral("Acme")).isValid()) << "archived clients are hidden";
    screen->showArchivedToggle()->click();
    EXPECT_TRUE(rowNamed(QStringLiteral("Acme")).isValid());
    // Even when the archived client is shown and selected, it cannot take a new project.
    EXPECT_FALSE(screen->newProjectButton()->isEnabled());
}

TEST_F(ClientsScreenTest, DeletionIsOfferedOnlyForUnusedRowsAndConfirmed) {
    using namespace reviewtest;
    const Client used{QUuid::createUuid(), QStringLiteral("Acme"), false, std::nullopt};
    const Client unused{QUuid::createUuid(), QStringLiteral("Beta"), false, std::nullopt};
    awaitTask(store->saveClient(used));
    awaitTask(store->saveClient(unused));
    const Project project{QUuid::createUuid(), used.id, QStringLiteral("Site"), true, false};
    awaitTask(store->saveProject(project));
    awaitTask(store->saveAttributionRule(
        rule(id(7), 0, appMatch(QStringLiteral("code")), used.id, project.id)));
    show();

    // The test takes ownership of the menu that rowMenu returns. The client is used through a
    // rule, so its only action is disabled and names the reason.
    std::unique_ptr<QMenu> blocked(screen->rowMenu(ClientsSelection::client(used.id)));
    ASSERT_EQ(blocked->actions().size(), 1);
    EXPECT_FALSE(blocked->actions().first()->isEnabled());
    EXPECT_EQ(blocked->actions().first()->text(), QStringLiteral("Delete… — used by a rule"));

    // The confirmation dialog is handed over through this signal. The handler checks the question
    // and clicks the dialog's Delete button, so the deletion proceeds without user input.
    QObject::connect(screen.get(), &ClientsScreen::deletionConfirmationShown, [](QWidget* dialog) {
        auto* box = static_cast<QMessageBox*>(dialog);
        EXPECT_EQ(box->text(), QStringLiteral("Delete “Beta”?"));
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Delete"))
                button->click();
    });
    // The unused client's menu offers an enabled Delete action, and triggering it goes through the
    // confirmation above.
    std::unique_ptr<QMenu> menu(screen->rowMenu(ClientsSelection::client(unused.id)));
    ASSERT_TRUE(menu->actions().first()->isEnabled());
    menu->actions().first()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.clients().size() == 1; }));
    // No deletion is left pending once the client is gone from the model.
    EXPECT_FALSE(screen->pendingDeletion());
    EXPECT_FALSE(rowNamed(QStringLiteral("Beta")).isValid());
}

TEST_F(ClientsScreenTest, RefusalIsANoticeOverTheList) {
    const Client client{QUuid::createUuid(), QStringLiteral("Acme"), false, std::nullopt};
    awaitTask(store->saveClient(client));
    show();
    // The rule and its project are saved after the screen has loaded. The model therefore still
    // lets the deletion through, and it is the store that refuses it. The project is saved inside
    // the argument lambda, which runs before the rule is saved.
    awaitTask(store->saveAttributionRule(reviewtest::rule(
        reviewtest::id(7), 0, reviewtest::appMatch(QStringLiteral("code")), client.id, [&] {
            const Project project{QUuid::createUuid(), client.id, QStringLiteral("Site"), true,
                                  false};
            awaitTask(store->saveProject(project));
            return project.id;
        }())));
    awaitTask(model.deleteClient(client.id));
    // A refusal keeps the list as the content and shows the notice over it; OK hides the notice.
    EXPECT_EQ(screen->currentContent(), screen->tree());
    EXPECT_TRUE(screen->refusalNotice()->isVisible());
    QTest::mouseClick(screen->refusalNotice()->okButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->refusalNotice()->isVisible());
}

} // namespace
} // namespace marrowby
