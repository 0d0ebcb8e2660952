/*
 * Drives the first-run setup window through its steps with keys and clicks, and checks where it is
 * placed on screen. The fixture builds an `AppEnvironment` from an in-memory store, a fake trust
 * probe, a fixed time source, a manual clock and in-memory preferences. Its launch-at-login
 * setting writes into a temporary autostart folder, and the callback the window receives counts
 * how often the main window is asked to open. The walk checks the step model, the button texts,
 * the form message, the single client saved, the preference and the navigation. The placement test
 * builds its own setup windows over a main window and over no window.
 */
#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "app/AppPreferences.h"
#include "design/WindowPlacement.h"
#include "engines/ReviewTestData.h"
#include "onboarding/view/OnboardingWindow.h"
#include "settings/model/LaunchAtLogin.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "support/AwaitTask.h"
#include "support/FakeAccessibilityTrustProbe.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FixedTimeSource.h"
#include "support/InMemoryPreferences.h"
#include "support/ManualContinuousClock.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace marrowby;

namespace {

class OnboardingWindowTest : public ::testing::Test {
protected:
    // The same preferences object is handed to the environment, so the test reads back what the
    // window writes.
    std::shared_ptr<AppPreferences> preferences =
        std::make_shared<AppPreferences>(std::make_shared<test::InMemoryPreferences>());
    std::unique_ptr<AppEnvironment> environment;
    AppNavigation navigation;
    // Declared before `launchAtLogin`, whose initialiser uses `autostart.path()`.
    QTemporaryDir autostart;
    std::shared_ptr<LaunchAtLogin> launchAtLogin =
        std::make_shared<LaunchAtLogin>(std::make_shared<XdgAutostartLaunchAtLogin>(
            autostart.path(), QStringLiteral("/usr/bin/marrowby")));
    // The walk expects exactly one call once the setup is finished.
    int mainWindowOpenings = 0;
    std::unique_ptr<OnboardingWindow> window;

    void SetUp() override {
        AppEnvironment::Services services;
        // Ignores the flag, so every store opened is a fresh in-memory one.
        services.openStore = [](bool) { return StoreContainer::openInMemory(); };
        services.trustProbe = std::make_shared<test::FakeAccessibilityTrustProbe>();
        services.timeSource = std::make_shared<test::FixedTimeSource>(reviewtest::at(0));
        services.sleeper = std::make_shared<test::ManualContinuousClock>();
        services.pauseStore = std::make_shared<InMemoryCapturePauseStore>();
        services.preferences = preferences;
        environment = test::testEnvironment(std::move(services));
        // Starts away from review, so the final check shows the setup moved navigation there.
        navigation.navigate(SidebarDestination::clients);
        window = std::make_unique<OnboardingWindow>(*environment, navigation, launchAtLogin,
                                                    [this] { ++mainWindowOpenings; });
        window->show();
        // A failed assertion here ends `SetUp`, and the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
};

TEST_F(OnboardingWindowTest, WalkingTheSetupCreatesTheFirstClientAndOpensTheReview) {
    using Step = OnboardingModel::Step;
    // The first step has no Back button.
    EXPECT_FALSE(window->backButton()->isVisible());
    // Return acts as the primary button and moves to the privacy step.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(window->model().step(), Step::privacy);
    EXPECT_TRUE(window->backButton()->isVisible());
    QTest::mouseClick(window->primaryButton(), Qt::LeftButton);
    ASSERT_EQ(window->model().step(), Step::accessibility);
    // The button text depends on the capture permission in this environment, so it is only checked
    // when permission is not granted.
    if (environment->capture().permissionState() != CapturePermissionState::granted) {
        EXPECT_EQ(window->primaryButton()->text(), QStringLiteral("Continue with Less Context"));
        EXPECT_TRUE(window->checkAgainButton()->isVisible());
    }
    QTest::mouseClick(window->primaryButton(), Qt::LeftButton);
    ASSERT_EQ(window->model().step(), Step::firstClient);

    QTest::keyClicks(window->clientField(), QStringLiteral("Acme Corp"));
    // With only the client entered, the form names the next field it needs.
    EXPECT_EQ(window->messageLine()->text(), QStringLiteral("Enter a project name to continue."));
    EXPECT_TRUE(window->messageLine()->isVisible());
    // It starts where the fields start, and wraps within their column.
    const auto left = [&](QWidget* widget) { return widget->mapTo(window.get(), QPoint()).x(); };
    EXPECT_EQ(left(window->messageLine()), left(window->clientField()));
    EXPECT_LE(left(window->messageLine()) + window->messageLine()->width(),
              left(window->clientField()) + window->clientField()->width());
    QTest::keyClicks(window->projectField(), QStringLiteral("Website"));
    QTest::keyClicks(window->rateField(), QStringLiteral("95"));
    // The message hides once client, project and rate are all filled.
    EXPECT_FALSE(window->messageLine()->isVisible());
    QTest::mouseClick(window->primaryButton(), Qt::LeftButton);
    // Saving the first client is asynchronous, so the test waits for the ready step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->model().step() == Step::ready; }));
    EXPECT_EQ(window->primaryButton()->text(), QStringLiteral("Open Review"));

    // Back and Continue again with the same form: still one client.
    QTest::mouseClick(window->backButton(), Qt::LeftButton);
    QTest::mouseClick(window->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->model().step() == Step::ready; }));
    // Continuing a second time with an unchanged form must not add another client.
    EXPECT_EQ(test::awaitTask(environment->store().reviewStore()->fetchClients()).size(), 1);

    window->launchAtLoginSwitch()->click();
    // The click changes both the setting and the switch's own state.
    EXPECT_TRUE(launchAtLogin->isEnabled());
    EXPECT_TRUE(window->launchAtLoginSwitch()->isChecked());

    // Return on the ready step finishes setup: it marks onboarding complete, opens review, calls
    // the callback once and hides the window.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(preferences->hasCompletedOnboarding());
    EXPECT_EQ(navigation.destination(), SidebarDestination::review);
    EXPECT_EQ(mainWindowOpenings, 1);
    EXPECT_FALSE(window->isVisible());
}

// Shown as the main window's dialog, the setup opens centred over it, not in a corner of the
// screen; without a main window on screen, centred on the screen.
TEST_F(OnboardingWindowTest, TheSetupOpensCentredOverTheMainWindow) {
    // Drops the fixture's window so only the windows built here are on screen.
    window.reset();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    // Example: a 700×500 main window placed 40 px right of and 50 px below the top-left of the
    // available area.
    main.setGeometry(QRect(QPoint(), QSize(700, 500)).translated(area.topLeft() + QPoint(40, 50)));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // First over the main window, then with no parent, where the screen centre is expected.
    for (QWidget* over : {&main, static_cast<QWidget*>(nullptr)}) {
        OnboardingWindow setup(
            *environment, navigation, launchAtLogin, [] {}, over);
        // Shown as a dialog window, as the main window shows it.
        setup.setWindowFlags(Qt::Dialog);
        setup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
        // Frames, title bars included, as the user sees them.
        const auto frame = [](const QWidget& window) {
            return window.geometry().marginsAdded(windowFrameMargins(&window));
        };
        const QPoint expected = over ? frame(main).center() : area.center();
        // A 2 px Manhattan tolerance absorbs rounding when the window is centred.
        EXPECT_LE((frame(setup).center() - expected).manhattanLength(), 2)
            << (over ? "over the main window" : "on the screen");
        // The whole frame must also stay inside the available screen area.
        EXPECT_TRUE(area.contains(frame(setup)));
    }
}

} // namespace
