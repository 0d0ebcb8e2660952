/*
 * Builds the whole settings window over an in-memory store and in-memory preferences, with fakes
 * for the login item, save location, application naming, trust probe, clock and desktop extension,
 * then checks its four panes as a user would see them. open() assembles the services from the
 * fixture's fields, so a test sets registration, extension, titleSource, trusted, browserReader or
 * picked before calling it, and open(false) makes opening the store throw. Actions go through
 * clicks and picker activation followed by settle(), and results are read back from preferences,
 * the store or visible widgets.
 */
#include "app/AppEnvironment.h"
#include "app/AppPreferences.h"
#include "data/view/HistoryDeletionSheet.h"
#include "design/RowLabel.h"
#include "design/SettingsRow.h"
#include "design/WindowPlacement.h"
#include "settings/model/LaunchAtLogin.h"
#include "settings/model/PrivacyDataSettingsModel.h"
#include "settings/view/BillingExportSettingsPane.h"
#include "settings/view/CaptureSettingsPane.h"
#include "settings/view/GeneralSettingsPane.h"
#include "settings/view/PrivacyDataSettingsPane.h"
#include "settings/view/SettingsForm.h"
#include "settings/view/SettingsWindow.h"
#include "store/ActivitySegmentRepository.h"
#include "store/PersistentReviewStore.h"
#include "store/StoreContainer.h"
#include "store/StoreError.h"
#include "support/AwaitTask.h"
#include "support/FakeAccessibilityTrustProbe.h"
#include "support/FakeApplicationNaming.h"
#include "support/FakeCaptureProviders.h"
#include "support/FakeEnvironmentServices.h"
#include "support/FakeSaveLocation.h"
#include "support/FixedTimeSource.h"
#include "support/InMemoryPreferences.h"
#include "support/ManualContinuousClock.h"
#include "support/Settle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace marrowby;
using test::awaitTask;

namespace {

// A login item that does what it is told, or refuses.
class FakeRegistration final : public LaunchAtLoginRegistering {
public:
    // What isEnabled reports; set directly by tests to change what the desktop says between reads.
    bool enabled = false;
    // When set, setEnabled throws and leaves enabled as it was, the way a refused registration
    // would.
    bool refuses = false;
    // Empty unless a test gives a build folder; read when the window is opened.
    std::optional<QString> folder;
    bool isEnabled() const override { return enabled; }
    std::optional<QString> buildFolder() const override { return folder; }
    void setEnabled(bool on) override {
        if (refuses)
            throw std::runtime_error("refused");
        enabled = on;
    }
};

// One zone for every instant built here, so segments and the fixed clock agree.
const QTimeZone kBerlin("Europe/Berlin");

// Local time in that zone on the given date, noon unless a time is given.
Instant berlin(QDate date, QTime time = QTime(12, 0)) {
    return Instant::fromDateTime(QDateTime(date, time, kBerlin));
}

class SettingsWindowTest : public ::testing::Test {
protected:
    std::shared_ptr<AppPreferences> preferences =
        std::make_shared<AppPreferences>(std::make_shared<test::InMemoryPreferences>());
    // Kept by the fixture, so a window opened again after reset sees the same store.
    std::shared_ptr<StoreContainer> container = StoreContainer::openInMemory();
    std::shared_ptr<FakeRegistration> registration = std::make_shared<FakeRegistration>();
    std::shared_ptr<test::FakeSaveLocation> saveLocation =
        std::make_shared<test::FakeSaveLocation>();
    // What the Add button's picker returns; set before the click.
    QList<ExcludedApplication> picked;
    std::shared_ptr<BrowserDomainProviding> browserReader; // none unless a test sets one
    // A desktop that needs an extension for window titles, unless a test leaves it out.
    std::shared_ptr<DesktopExtensionInstalling> extension;
    WindowTitleSource titleSource;
    // Passed to the trust probe; false makes the capture pane show access as not granted.
    bool trusted = true;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<SettingsWindow> window;

    // Must run after the fixture's fields are set: each service is built from them here, and the
    // window reads them while it opens.
    void open(bool storeOpens = true) {
        AppEnvironment::Services services;
        // The bool passed in is ignored. With storeOpens false every open throws a StoreError,
        // which the panes must handle.
        services.openStore = [this, storeOpens](bool) {
            if (!storeOpens)
                throw StoreError(QStringLiteral("The disk is full."));
            return container;
        };
        auto trust = std::make_shared<test::FakeAccessibilityTrustProbe>();
        trust->trusted = trusted;
        services.trustProbe = trust;
        services.windowTitleSource = titleSource;
        services.desktopExtension = extension;
        services.timeSource = std::make_shared<test::FixedTimeSource>(berlin(QDate(2026, 5, 9)));
        services.sleeper = std::make_shared<test::ManualContinuousClock>();
        services.pauseStore = std::make_shared<InMemoryCapturePauseStore>();
        services.preferences = preferences;
        services.browserContext = browserReader;
        environment = test::testEnvironment(std::move(services));
        SettingsWindow::Services settings;
        // The launch-at-login model wraps the fake registration, so tests change the fake and see
        // the switch follow.
        settings.launchAtLogin = std::make_shared<LaunchAtLogin>(registration);
        settings.naming = std::make_shared<test::FakeApplicationNaming>(QHash<QString, QString>{
            {QStringLiteral("org.gnome.Calculator"), QStringLiteral("Calculator")}});
        // Returns whatever picked holds at the moment Add is clicked.
        settings.pickApplications = [this] { return picked; };
        settings.saveLocation = saveLocation;
        window = std::make_unique<SettingsWindow>(*environment, settings);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Lets the window finish its first loads before a test looks at it.
        settle();
    }
    void settle() {
        // Fails the test when test::settle, given 100 ms, does not report the window settled.
        ASSERT_TRUE(test::settle(std::chrono::milliseconds(100))) << "the window settles";
    }
    // A browser reader for which no supported browser runs yet.
    std::shared_ptr<test::FakeBrowserDomainReader> readerWithNoBrowserRunning() {
        auto reader = std::make_shared<test::FakeBrowserDomainReader>();
        for (const SupportedBrowser& browser : reader->browsers)
            reader->consents.insert(browser.bundleIdentifier, AutomationConsent::browserNotRunning);
        // Stored in the field that open() passes on, so this must be called before open().
        browserReader = reader;
        return reader;
    }
    void showTab(const QString& title) {
        for (int index = 0; index < window->tabs()->count(); ++index) {
            // Qt shows a literal & in a tab title as &&; undoing that lets tests use titles such
            // as "Privacy & Data". A title that matches no tab leaves the current tab as it is.
            if (window->tabs()->tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&")) ==
                title)
                window->tabs()->setCurrentIndex(index);
        }
        settle();
    }
    // Picks the entry of a menu-style picker as the user would.
    void choose(QComboBox* picker, const QString& text) {
        const int index = picker->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        picker->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which is the signal for a user's choice, so it
        // is sent here by hand.
        emit picker->activated(index);
        settle();
    }
};

TEST_F(SettingsWindowTest, OpensOnGeneralWithFourTabsInOneWindowSize) {
    open();
    QStringList titles;
    for (int index = 0; index < window->tabs()->count(); ++index)
        titles << window->tabs()->tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&"));
    EXPECT_EQ(titles, (QStringList{"General", "Capture", "Privacy & Data", "Billing & Export"}));
    EXPECT_EQ(window->tabs()->currentWidget(), window->generalPane());
    for (int index = 0; index < window->tabs()->count(); ++index)
        EXPECT_FALSE(window->tabs()->tabIcon(index).isNull());

    const struct {
        QString tab;
        int height;
    } panes[] = {
        {"General", 176}, {"Capture", 683}, {"Privacy & Data", 523}, {"Billing & Export", 314}};
    // The window keeps the tallest pane's size on every tab: nothing moves under the pointer.
    const QSize size = window->size();
    for (const auto& pane : panes) {
        showTab(pane.tab);
        // The pane's own form keeps its height; the window around it does not change.
        const auto* form = window->tabs()->currentWidget()->findChild<SettingsForm*>();
        ASSERT_TRUE(form) << pane.tab.toStdString();
        EXPECT_EQ(form->height(), pane.height) << pane.tab.toStdString();
        EXPECT_EQ(form->width(), 600);
        EXPECT_EQ(form->y(), 0) << pane.tab.toStdString() << ": a short pane sits at the top";
        EXPECT_EQ(window->size(), size) << pane.tab.toStdString();
        // The tab widget is always tall enough for the tallest form plus the tab bar.
        EXPECT_GE(window->tabs()->height(), 683 + window->tabs()->tabBar()->height());
    }
}

TEST_F(SettingsWindowTest, EveryPaneFitsTheScreenAndATallOneScrolls) {
    open();
    // The usable screen area; the window with its frame must fit inside it on every tab.
    const QRect area = availableArea(window.get());
    for (const QString& tab :
         {QStringLiteral("General"), QStringLiteral("Capture"), QStringLiteral("Privacy & Data"),
          QStringLiteral("Billing & Export")}) {
        showTab(tab);
        // Adds the decorations around the window, so the whole frame is compared with the screen
        // area.
        const QRect frame = window->geometry().marginsAdded(windowFrameMargins(window.get()));
        EXPECT_TRUE(area.contains(frame))
            << tab.toStdString() << ": " << frame.height() << " px in " << area.height();
        // All of a pane can be reached: what the window cannot show scrolls.
        auto* scroll = window->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        // The scroll bar has a range exactly when the tab widget is taller than the window.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0,
                  window->tabs()->height() > window->height())
            << tab.toStdString();
    }
}

TEST_F(SettingsWindowTest, TheLaunchSwitchShowsWhatTheDesktopReports) {
    open();
    QCheckBox* launch = window->generalPane()->launchSwitch();
    EXPECT_FALSE(launch->isChecked());
    // From here setEnabled throws, so the click can't turn the switch on.
    registration->refuses = true;
    launch->click();
    // The switch shows what the desktop reports, not what was clicked.
    EXPECT_FALSE(launch->isChecked());
    EXPECT_TRUE(window->generalPane()->problemLine()->isVisible());
    EXPECT_EQ(window->generalPane()->problemLine()->text(), LaunchAtLogin::problemText());

    // Another tab and back: the same model, its sentence still there, the state read again.
    registration->enabled = true;
    showTab(QStringLiteral("Capture"));
    showTab(QStringLiteral("General"));
    EXPECT_TRUE(launch->isChecked());
    EXPECT_TRUE(window->generalPane()->problemLine()->isVisible());

    // Now the change goes through: the switch goes off and the earlier failure sentence is hidden.
    registration->refuses = false;
    launch->click();
    EXPECT_FALSE(launch->isChecked());
    EXPECT_FALSE(window->generalPane()->problemLine()->isVisible());
}

TEST_F(SettingsWindowTest, ACopyInABuildFolderSaysSoUnderTheLaunchSwitch) {
    open();
    // Without a build folder the note stays hidden.
    EXPECT_FALSE(window->generalPane()->buildFolderLine()->isVisible());

    // The window is destroyed first, so the next open builds one that reads the folder.
    window.reset();
    registration->folder = QStringLiteral("/home/dev/marrowby/build");
    open();
    QLabel* note = window->generalPane()->buildFolderLine();
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), LaunchAtLogin::buildFolderNoteText(*registration->folder));
    // The switch still works, and its failure sentence comes on top of the note.
    registration->refuses = true;
    window->generalPane()->launchSwitch()->click();
    EXPECT_TRUE(window->generalPane()->problemLine()->isVisible());
    EXPECT_TRUE(note->isVisible());
    // The note stays inside the pane even with the failure sentence shown as well.
    EXPECT_LE(note->geometry().bottom(), window->generalPane()->height());
}

TEST_F(SettingsWindowTest, CaptureSwitchesAndTheHonestAccessLine) {
    open();
    showTab(QStringLiteral("Capture"));
    CaptureSettingsPane* pane = window->capturePane();
    // Titles start switched on, and the badge reads Granted because the trust probe says trusted.
    EXPECT_TRUE(pane->titlesSwitch()->isChecked());
    EXPECT_EQ(pane->badge()->text(), QStringLiteral("Granted"));
    EXPECT_EQ(pane->accessibilityRow()->label()->detail(),
              QStringLiteral("Window and document titles are being recorded."));
    // Below the row, in full: where titles come from on this desktop.
    EXPECT_EQ(pane->titleSource()->text(), QStringLiteral("Window titles are read from X11."));

    // Switching titles off is saved at once in preferences.
    pane->titlesSwitch()->click();
    EXPECT_FALSE(preferences->retainsTitleContext());
    EXPECT_EQ(pane->accessibilityRow()->label()->detail(),
              QStringLiteral("Window and document titles aren't recorded."));
    // The badge reports access, not the setting, so it stays Granted.
    EXPECT_EQ(pane->badge()->text(), QStringLiteral("Granted"));

    // No browser reader on this desktop: the picker stays on "Off", and the row says why.
    choose(pane->browserPicker(), QStringLiteral("Domain only"));
    // No browser reader was given, so the choice is undone and the picker goes back to Off.
    EXPECT_EQ(pane->browserPicker()->currentText(), QStringLiteral("Off"));
    EXPECT_FALSE(preferences->browserContextEnabled());
    EXPECT_EQ(pane->browserReason()->text(),
              QStringLiteral("The browser's domain can't be read on this computer."));
    EXPECT_TRUE(pane->browserReason()->isVisible());
}

namespace {
class FakeExtension final : public DesktopExtensionInstalling {
public:
    // Starts not installed; a successful install() moves it to installed.
    DesktopExtensionState current = DesktopExtensionState::notInstalled;
    QString refusal;
    int installs = 0;
    DesktopExtensionState state() override { return current; }
    // Counts every attempt. An empty refusal means success; the refusal text is returned as the
    // failure message.
    QString install() override {
        ++installs;
        if (refusal.isEmpty())
            current = DesktopExtensionState::installed;
        return refusal;
    }
};
} // namespace

TEST_F(SettingsWindowTest, OnGnomeTheExtensionIsInstalledOnRequestAndAFailureIsShown) {
    auto fake = std::make_shared<FakeExtension>();
    fake->refusal = QStringLiteral("The extension could not be installed: no room.");
    extension = fake;
    titleSource = {WindowTitleSourceKind::gnomeShell, QStringLiteral("GNOME")};
    // With titles not trusted, the pane's GNOME Shell text and install button come into play.
    trusted = false;
    open();
    showTab(QStringLiteral("Capture"));
    CaptureSettingsPane* pane = window->capturePane();
    // The button shows while the extension is not installed.
    EXPECT_TRUE(pane->installExtensionButton()->isVisible());
    EXPECT_TRUE(pane->titleSource()->text().startsWith(
        QStringLiteral("GNOME Shell shares window titles only through the Marrowby extension.")));

    pane->installExtensionButton()->click();
    settle();
    EXPECT_EQ(fake->installs, 1);
    // A refused install leaves the state unchanged, so the button stays.
    EXPECT_TRUE(pane->installExtensionButton()->isVisible()) << "nothing was installed";
    // The refusal must be shown in some visible label, whichever one it is.
    bool shown = false;
    for (QLabel* label : pane->findChildren<QLabel*>())
        shown = shown || (label->isVisible() && label->text() == fake->refusal);
    EXPECT_TRUE(shown);

    // An empty refusal makes the next install succeed.
    fake->refusal.clear();
    pane->installExtensionButton()->click();
    settle();
    // Once installed, the button goes away and the text says the extension is not running yet.
    EXPECT_FALSE(pane->installExtensionButton()->isVisible());
    EXPECT_TRUE(pane->titleSource()->text().startsWith(QStringLiteral(
        "The Marrowby extension is installed but GNOME Shell does not run it yet.")));
    for (QLabel* label : pane->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text() == fake->refusal);
}

TEST_F(SettingsWindowTest, TheBrowserRowSaysWhatBrowserContextStillNeeds) {
    auto reader = readerWithNoBrowserRunning();
    open();
    showTab(QStringLiteral("Capture"));
    CaptureSettingsPane* pane = window->capturePane();
    // Browser context is off, so there is no reason to show yet.
    EXPECT_FALSE(pane->browserReason()->isVisible());

    // No browser open: nothing to restart, one is to be opened.
    choose(pane->browserPicker(), QStringLiteral("Domain only"));
    EXPECT_EQ(pane->browserPicker()->currentText(), QStringLiteral("Off"));
    EXPECT_TRUE(pane->browserReason()->isVisible());
    EXPECT_TRUE(pane->browserReason()->text().endsWith(
        QStringLiteral("Vivaldi open. Open one, then choose Domain only again.")));
    // No browser runs, so nothing is asked to restart.
    EXPECT_FALSE(pane->browserReason()->text().contains(QStringLiteral("Restart")));

    // A Chromium that keeps its pages to itself: how to make it show them.
    reader->consents.insert(QStringLiteral("chromium"), AutomationConsent::denied);
    choose(pane->browserPicker(), QStringLiteral("Domain only"));
    EXPECT_EQ(pane->browserPicker()->currentText(), QStringLiteral("Off"));
    EXPECT_TRUE(
        pane->browserReason()->text().contains(QStringLiteral("--force-renderer-accessibility")));

    // Firefox shows its pages: browser context is on and nothing more is needed.
    reader->consents.insert(QStringLiteral("firefox"), AutomationConsent::granted);
    choose(pane->browserPicker(), QStringLiteral("Domain only"));
    EXPECT_EQ(pane->browserPicker()->currentText(), QStringLiteral("Domain only"));
    EXPECT_TRUE(preferences->browserContextEnabled());
    EXPECT_FALSE(pane->browserReason()->isVisible());
}

TEST_F(SettingsWindowTest, WhileBrowserContextIsOnTheReasonAsksForNoSecondChoice) {
    // On since an earlier run, and no browser open yet when the state was last asked.
    readerWithNoBrowserRunning();
    // Enabled before the window opens, as if set in an earlier run.
    preferences->setBrowserContextEnabled(true);
    open();
    showTab(QStringLiteral("Capture"));
    // Asks for the browser state again and lets the answer arrive before reading it.
    environment->capture().refreshBrowserContextState();
    settle();
    CaptureSettingsPane* pane = window->capturePane();
    // The setting stays on while the state says permission is still needed.
    EXPECT_EQ(environment->capture().browserContextState(), BrowserContextState::needsPermission);
    EXPECT_EQ(pane->browserPicker()->currentText(), QStringLiteral("Domain only"));
    EXPECT_TRUE(pane->browserReason()->isVisible());
    // The picker already says Domain only, so the reason does not ask for that choice again.
    EXPECT_FALSE(pane->browserReason()->text().contains(QStringLiteral("choose")));
}

TEST_F(SettingsWindowTest, ShowingTheCaptureTabAgainFindsTheBrowsersAsTheyAreNow) {
    // On since an earlier run, which started before any browser was open.
    auto reader = readerWithNoBrowserRunning();
    preferences->setBrowserContextEnabled(true);
    open();
    showTab(QStringLiteral("Capture"));
    CaptureSettingsPane* pane = window->capturePane();
    EXPECT_TRUE(pane->browserReason()->isVisible());
    EXPECT_TRUE(pane->browserReason()->text().endsWith(QStringLiteral("Vivaldi open.")));

    // Firefox is opened and shows its pages; the user comes back to the tab.
    reader->consents.insert(QStringLiteral("firefox"), AutomationConsent::granted);
    // Leaving the tab and coming back makes the pane ask for the browser state again.
    showTab(QStringLiteral("General"));
    showTab(QStringLiteral("Capture"));
    // Polled for up to 5 s, because the new state arrives after the tab is shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane->browserReason()->isVisible(); }, 5000));
    EXPECT_EQ(environment->capture().browserContextState(), BrowserContextState::active);
}

TEST_F(SettingsWindowTest, ExcludedApplicationsAreAddedAndRemovedFromTheList) {
    open();
    showTab(QStringLiteral("Capture"));
    CaptureSettingsPane* pane = window->capturePane();
    // An empty list is hidden; only the Add button shows.
    EXPECT_FALSE(pane->excludedList()->isVisible());
    EXPECT_TRUE(pane->addButton()->isVisible());

    picked = {{QStringLiteral("org.gnome.Calculator"), QStringLiteral("Calculator")},
              {QStringLiteral("firefox.desktop"), QStringLiteral("Firefox")},
              {QStringLiteral("code.desktop"), QStringLiteral("Code")}};
    // Add takes every picked application at once.
    pane->addButton()->click();
    settle();
    QListWidget* list = pane->excludedList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Calculator"));

    // A row outside the selection removes itself alone.
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    pane->removeFromRow(QStringLiteral("org.gnome.Calculator"));
    settle();
    ASSERT_EQ(list->count(), 2);
    // Only that row went; the two selected rows are still selected.
    EXPECT_EQ(pane->selection().size(), 2);

    // The delete key removes the selection; with nothing selected it does nothing.
    list->setFocus();
    // Delete in the list removes both selected rows.
    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(pane->selection().isEmpty());
    // With no rows left the list is hidden again.
    EXPECT_FALSE(list->isVisible());
    // The removals reached the store too, not just the list.
    EXPECT_TRUE(awaitTask(environment->store().reviewStore()->fetchExclusionRules()).isEmpty());
}

TEST_F(SettingsWindowTest, WithoutAStoreTheCapturePaneAddsNothingAndSaysNothing) {
    // The store fails to open, so every store action in the panes has nothing to write to.
    open(false);
    showTab(QStringLiteral("Capture"));
    picked = {{QStringLiteral("firefox.desktop"), QStringLiteral("Firefox")}};
    window->capturePane()->addButton()->click();
    settle();
    EXPECT_EQ(window->capturePane()->excludedList()->count(), 0);
    // Nothing was added and no problem sentence was shown either.
    EXPECT_FALSE(window->capturePane()->problemLine()->isVisible());
}

TEST_F(SettingsWindowTest, KeepHistoryAsksBeforeRemovingRecordedDays) {
    open();
    ActivitySegment segment;
    segment.id = QUuid::createUuid();
    segment.start = berlin(QDate(2026, 3, 2), QTime(9, 0));
    // A recorded segment 600 long; there must be recorded days for a shorter history setting to
    // remove.
    segment.end = segment.start + 600;
    segment.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 3600};
    // Saved straight to the repository before the pane is opened, so the pane counts it.
    awaitTask(environment->store().repository()->saveSegments({segment}));
    showTab(QStringLiteral("Privacy & Data"));
    PrivacyDataSettingsPane* pane = window->privacyPane();
    QComboBox* keep = pane->retentionPicker();
    QStringList entries;
    for (int index = 0; index < keep->count(); ++index)
        entries << keep->itemText(index);
    EXPECT_EQ(entries, (QStringList{"Until deleted", "30 days", "90 days", "365 days"}));

    // Choosing a shorter history that would remove recorded days opens a confirmation instead of
    // applying it.
    choose(keep, QStringLiteral("30 days"));
    ASSERT_TRUE(pane->confirmation());
    EXPECT_EQ(pane->confirmation()->titleLabel()->text(),
              QStringLiteral("Remove activity older than 30 days?"));
    EXPECT_TRUE(pane->confirmation()->sentenceLabel()->text().contains(
        QStringLiteral("2–2 March 2026 — 1 local calendar date.")));
    // 420 wide, as tall as its wrapped sentence needs, and not resizable.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane->confirmation()));
    EXPECT_EQ(pane->confirmation()->width(), 420);
    // Equal minimum and maximum sizes mean the confirmation can't be resized.
    EXPECT_EQ(pane->confirmation()->minimumSize(), pane->confirmation()->maximumSize());
    QLabel* sentence = pane->confirmation()->sentenceLabel();
    // 420 less a margin of 20 on each side.
    EXPECT_EQ(sentence->width(), 420 - 2 * 20);
    // Tall enough for its wrapped text at that width.
    EXPECT_GE(sentence->height(), sentence->heightForWidth(sentence->width()));
    // Until the removal is confirmed the picker keeps showing the stored choice.
    EXPECT_EQ(keep->currentText(), QStringLiteral("Until deleted"));
    // Escape cancels, so the stored window stays unchanged.
    QTest::keyClick(pane->confirmation(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(preferences->retentionWindow(), RetentionWindow::keepUntilDeleted());

    choose(keep, QStringLiteral("30 days"));
    ASSERT_TRUE(pane->confirmation());
    // Confirming stores the 30-day window and leaves the picker on it.
    pane->confirmation()->removeButton()->click();
    settle();
    EXPECT_EQ(preferences->retentionWindow(), RetentionWindow::ofDays(30));
    EXPECT_EQ(keep->currentText(), QStringLiteral("30 days"));

    // Going back to keeping everything removes nothing, so it is applied without asking.
    choose(keep, QStringLiteral("Until deleted"));
    EXPECT_EQ(preferences->retentionWindow(), RetentionWindow::keepUntilDeleted());
}

TEST_F(SettingsWindowTest, PrivacyProblemsAndDeletionSheets) {
    open(false);
    showTab(QStringLiteral("Privacy & Data"));
    PrivacyDataSettingsPane* pane = window->privacyPane();
    choose(pane->retentionPicker(), QStringLiteral("90 days"));
    // Without a store, the retention change is refused and said so under the picker.
    EXPECT_TRUE(pane->retentionProblemLine()->isVisible());
    EXPECT_TRUE(pane->retentionProblemLine()->text().startsWith(
        QStringLiteral("Keep history was not changed")));
    pane->exportButton()->click();
    settle();
    EXPECT_EQ(pane->exportProblemLine()->text(),
              QStringLiteral("Recorded activity could not be read, so nothing was exported."));

    // The button's accessible name includes the ellipsis, as it is shown.
    EXPECT_EQ(pane->deleteHistoryButton()->accessibleName(), QStringLiteral("Delete History…"));
    pane->deleteHistoryButton()->click();
    settle();
    // The deletion sheet opens even without a store.
    auto* sheet = pane->findChild<HistoryDeletionSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    sheet->cancelButton()->click();
    settle();
    // Passes whether cancelling deleted the sheet or only hid it.
    EXPECT_FALSE(pane->findChild<HistoryDeletionSheet*>() &&
                 pane->findChild<HistoryDeletionSheet*>()->isVisible());
}

TEST_F(SettingsWindowTest, ALongExportShowsItsProgressAndCancelStopsIt) {
    open();
    QList<ActivitySegment> recorded;
    // 12,000 segments of 10 each, one after another, enough for the export to take long.
    for (int i = 0; i < 12'000; ++i) {
        ActivitySegment s;
        s.id = QUuid::createUuid();
        s.start = berlin(QDate(2026, 5, 1)) + i * 10.0;
        s.end = s.start + 10.0;
        s.timeZone = SegmentTimeZone{QStringLiteral("Europe/Berlin"), 7200};
        recorded.append(s);
    }
    test::awaitTask(environment->store().repository()->saveSegments(recorded));
    QTemporaryDir folder;
    // Where the fake save location says the export is to be written.
    saveLocation->answer = folder.filePath(QStringLiteral("all.json"));
    // A pane over a model whose sheet shows at once, as it does after a second of exporting.
    PrivacyDataSettingsModel model(
        environment->store(), environment->preferences(), environment->timeSource(), saveLocation,
        [] { return CalendarContext(QTimeZone("Europe/Berlin")); }, nullptr,
        std::chrono::milliseconds(0));
    PrivacyDataSettingsPane pane(environment->store(), environment->preferences(), model);
    pane.show();

    pane.exportButton()->click();
    // Waits up to 5 s for the progress sheet to appear while the export runs.
    QTRY_VERIFY_WITH_TIMEOUT(pane.exportProgress() && pane.exportProgress()->isVisible(), 5000);
    EXPECT_EQ(pane.exportProgress()->cancelButton()->text(), QStringLiteral("Cancel"));
    // The sheet is as wide as designed, not squeezed to its title.
    EXPECT_EQ(pane.exportProgress()->width(), 420);
    // Cancelling removes the sheet, sets no export problem and leaves the folder without a file.
    pane.exportProgress()->cancelButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!pane.exportProgress(), 5000);
    EXPECT_EQ(model.exportProblem(), std::nullopt);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(SettingsWindowTest, BillingChoicesAreSavedAtOnce) {
    open();
    // Stores default billing settings, so the pane starts from nothing chosen.
    awaitTask(environment->store().reviewStore()->saveBillingSettings({}));
    showTab(QStringLiteral("Billing & Export"));
    BillingExportSettingsPane* pane = window->billingPane();
    // No currency yet, so a placeholder entry shows.
    EXPECT_EQ(pane->currencyPicker()->currentText(), QStringLiteral("Choose…"));
    EXPECT_EQ(pane->roundingPicker()->currentIndex(), 0);
    EXPECT_EQ(pane->exportModePicker()->currentText(), QStringLiteral("Summary"));

    choose(pane->currencyPicker(), QStringLiteral("EUR — Euro"));
    // Chosen by index instead of by text; as in choose(), activated has to be sent by hand.
    pane->roundingPicker()->setCurrentIndex(1);
    emit pane->roundingPicker()->activated(1);
    settle();
    choose(pane->exportModePicker(), QStringLiteral("Detailed"));
    const BillingSettings stored = awaitTask(environment->store().reviewStore()->billingSettings());
    // Each choice was stored at once, without a separate save step.
    EXPECT_EQ(stored.currency->code(), QStringLiteral("EUR"));
    // Index 1 of the rounding picker is stored as exact rounding.
    EXPECT_EQ(stored.defaultRounding, RoundingPolicy::exact);
    EXPECT_EQ(preferences->defaultExportMode(), ExportMode::detailed);
    // Once a currency is stored, the placeholder entry is removed from the picker.
    EXPECT_EQ(pane->currencyPicker()->findText(QStringLiteral("Choose…")), -1);
    EXPECT_EQ(pane->currencyPicker()->currentText(), QStringLiteral("EUR — Euro"));
    EXPECT_FALSE(pane->problemLine()->isVisible());
}

TEST_F(SettingsWindowTest, WithoutAStoreABillingChoiceSaysNothingWasSaved) {
    open(false);
    showTab(QStringLiteral("Billing & Export"));
    BillingExportSettingsPane* pane = window->billingPane();
    choose(pane->currencyPicker(), QStringLiteral("EUR — Euro"));
    // The currency could not be stored, so the picker returns to the placeholder.
    EXPECT_EQ(pane->currencyPicker()->currentText(), QStringLiteral("Choose…"));
    EXPECT_TRUE(pane->problemLine()->isVisible());
    EXPECT_EQ(pane->problemLine()->text(),
              QStringLiteral("The local store is unavailable, so nothing was saved."));
    choose(pane->exportModePicker(), QStringLiteral("Detailed"));
    // The export mode lives in preferences, not in the store, so it is saved even without a store.
    EXPECT_EQ(preferences->defaultExportMode(), ExportMode::detailed);
}

} // namespace
