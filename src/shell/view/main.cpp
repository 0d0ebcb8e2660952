#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "app/AppPreferences.h"
#include "app/AppTermination.h"
#include "app/ApplicationActivating.h"
#include "app/StoreInstanceLock.h"
#include "app/TerminationSignals.h"
#include "app/UserDefaults.h"
#include "capture/BootClockSleeper.h"
#include "capture/SupportedBrowser.h"
#include "capture/UserDefaultsCapturePauseStore.h"
#include "design/DynamicColor.h"
#include "design/SymbolCatalog.h"
#include "domain/Loggers.h"
#include "onboarding/view/OnboardingWindow.h"
#include "platform/linux/atspi/AtSpiBrowserContext.h"
#include "platform/linux/atspi/DBusAtSpiBus.h"
#include "platform/linux/system/DesktopEntryResolver.h"
#include "platform/linux/system/LogindBoundaryProvider.h"
#include "platform/linux/SessionCaptureSources.h"
#include "platform/linux/system/TimedatedTimeZoneChangeProvider.h"
#include "platform/linux/x11/X11IdleProvider.h"
#include "records/model/RecordsReadingCache.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"
#include "settings/model/LaunchAtLogin.h"
#include "settings/view/SettingsWindow.h"
#include "shell/view/AppShell.h"
#include "shell/view/ApplicationMenus.h"
#include "shell/view/HiddenTrayIconBar.h"
#include "shell/view/MainWindow.h"
#include "shell/view/QuitConfirmation.h"
#include "shell/view/Screens.h"
#include "shell/view/TrayMenu.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QThreadPool>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

// Blocks this large or larger are mapped on their own (see main).
constexpr int kLargeBlockBytes = 128 * 1024;

// Ends the process at once: nothing of the application has been built yet, or what is left
// may be waiting on a store that no longer answers.
[[noreturn]] void endProcess(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

marrowby::AppEnvironment::Services
productionServices(const std::shared_ptr<marrowby::UserDefaults>& defaults,
                   const std::shared_ptr<marrowby::ContinuousClockSleeping>& sleeper) {
    using namespace marrowby;
    auto timeSource = std::make_shared<SystemTimeSource>();
    AppEnvironment::Services services;
    // The session decides where the frontmost window, its title and idleness come from.
    const DesktopSession session = detectDesktopSession(QProcessEnvironment::systemEnvironment());
    const SessionCaptureSources sources =
        makeSessionCaptureSources(session, std::make_shared<DesktopEntryResolver>(), timeSource);
    services.makeCaptureProviders = [timeSource, sources] {
        return AppEnvironment::CaptureProviders{
            sources.frontmost, sources.focusedWindow,
            std::make_shared<LogindBoundaryProvider>(timeSource), sources.idle,
            std::make_shared<TimedatedTimeZoneChangeProvider>()};
    };
    services.trustProbe = sources.trustProbe;
    services.windowTitleSource = sources.source;
    services.desktopExtension = sources.extension;
    // The browser's domain comes through the desktop's accessibility bus, on X11 and Wayland.
    services.browserContext = std::make_shared<AtSpiBrowserContext>(
        SupportedBrowser::all(), std::make_shared<DBusAtSpiBus>(),
        std::make_shared<ProcBrowserProcesses>());
    services.timeSource = timeSource;
    services.sleeper = sleeper;
    services.pauseStore = std::make_shared<UserDefaultsCapturePauseStore>(*defaults);
    services.preferences = std::make_shared<AppPreferences>(defaults);
    // Whoever opens the store owns it, also after a launch that could not take the lock.
    services.lockStore = [] { takeStoreInstanceLock(QProcessEnvironment::systemEnvironment()); };
    services.opensStoreInBackground = true;
    return services;
}

// Everything of the running application; its objects are gone when it returns.
int runApplication(QApplication& app) {
    using namespace marrowby;
    // One copy owns the store: a second launch brings the first forward and leaves.
    const bool hosted = isRunningUnderTests();
    const std::unique_ptr<ApplicationActivating> activation =
        sessionBusApplicationActivation(!hosted);
    if (!hosted)
        guardSingleInstance(
            QProcessEnvironment::systemEnvironment(),
            {[&activation](std::int32_t pid) { activation->activateRunningInstance(pid); },
             endProcess});
    // Later launches can reach this copy from here on; they are answered once the event loop
    // runs, when the main window exists.
    std::function<void()> bringForwardOnRequest;
    const bool answering = activation->answerActivations([&bringForwardOnRequest] {
        if (bringForwardOnRequest)
            bringForwardOnRequest();
    });
    // The session bus guards as well, also when the store's lock file could not be opened: a
    // copy already answering on it is brought forward and this launch leaves.
    if (!hosted && !answering && activation->handOverToAnsweringCopy()) {
        qCInfo(appLog(),
               "A second launch found Marrowby already running in this session and handed over "
               "to it");
        endProcess(0);
    }

    // Asked to quit before there is anything to save: nothing more is built.
    if (TerminationSignals::anyReceived())
        return 0;

    auto defaults = std::make_shared<UserDefaults>();
    auto sleeper = std::make_shared<BootClockSleeper>();
    AppEnvironment environment({!hosted, hosted, QLocale()}, productionServices(defaults, sleeper));

    AppTermination termination(sleeper, [] { QCoreApplication::quit(); });
    TerminationSignals signalsToQuit;
    QObject::connect(&signalsToQuit, &TerminationSignals::received, &termination,
                     &AppTermination::requestTermination);
    app.setQuitOnLastWindowClosed(AppTermination::quitsAfterLastWindowClosed());
    // The session's end, however the desktop says it, quits in the same order.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &termination,
                     [&termination](QSessionManager&) { termination.sessionEnding(); });
    app.installEventFilter(&termination);

    AppNavigation navigation;
    // One day review for the whole process: the screen, the menus and the tray share it.
    ReviewModel reviewModel(CalendarContext::autoUpdating());
    ReviewWorkspace reviewWorkspace(&reviewModel);
    // One settings window: opening it again brings the open one forward.
    QPointer<SettingsWindow> settingsWindow;
    auto openSettings = [&] {
        if (!settingsWindow) {
            settingsWindow = new SettingsWindow(environment, {});
            settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        }
        settingsWindow->show();
        settingsWindow->raise();
        settingsWindow->activateWindow();
    };
    const ScreenContext screens{environment, navigation, reviewWorkspace, openSettings,
                                std::make_shared<RecordsReadingCache>()};
    MainWindow window(navigation);
    installScreens(window, screens);
    auto bringForward = [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    };
    // Quit chosen by the user asks first when it would lose what the store has not accepted.
    QuitConfirmation quitConfirmation(
        {[&environment] { return environment.quitWarning(); },
         [&termination] { termination.requestTermination(); },
         [&window]() -> QWidget* { return window.isVisible() ? &window : nullptr; }});
    auto quit = [&quitConfirmation] { quitConfirmation.request(); };
    ApplicationMenus menus(
        window, environment,
        [&](ApplicationCommand command, std::optional<TimedPauseOption>) {
            switch (command) {
            case ApplicationCommand::quit:
                quit();
                break;
            case ApplicationCommand::about:
                QMessageBox::about(
                    &window, QStringLiteral("About Marrowby"),
                    QStringLiteral("Marrowby %1").arg(QCoreApplication::applicationVersion()));
                break;
            case ApplicationCommand::showReview:
                navigation.navigate(SidebarDestination::review);
                break;
            case ApplicationCommand::showRecords:
                navigation.navigate(SidebarDestination::records);
                break;
            case ApplicationCommand::showClients:
                navigation.navigate(SidebarDestination::clients);
                break;
            case ApplicationCommand::showRules:
                navigation.navigate(SidebarDestination::rules);
                break;
            case ApplicationCommand::settings:
                openSettings();
                break;
            default:
                break;
            }
        },
        &reviewWorkspace, true);
    auto openReview = [&] {
        navigation.navigate(SidebarDestination::review);
        bringForward();
    };
    TrayMenu tray(environment, {openReview, openSettings, quit});
    // Without a tray on this desktop the main window says so, once that has lasted 10 s.
    auto displayPower = std::make_shared<X11IdleProvider>();
    MenuBarIconNotice trayNotice(
        std::make_shared<SystemTrayIconLocator>(tray.trayIcon()),
        std::make_shared<MainWindowSource>(
            &window, [displayPower] { return displayPower->isDisplayAsleep(); }),
        environment.timeSource(), std::make_shared<TaskMenuBarNoticeWake>(sleeper), sleeper);
    window.addToolBar(Qt::TopToolBarArea, new HiddenTrayIconBar(trayNotice, &window));
    // The first-run setup, offered once per launch until it has been completed.
    auto launchAtLogin = std::make_shared<LaunchAtLogin>(
        std::shared_ptr<LaunchAtLoginRegistering>(XdgAutostartLaunchAtLogin::forCurrentUser()));
    QPointer<OnboardingWindow> setupWindow;
    auto openSetup = [&] {
        if (!setupWindow) {
            // A dialog of the main window: the window manager keeps it above the main window,
            // which otherwise may come up over it or be raised over it and leave it covered.
            setupWindow =
                new OnboardingWindow(environment, navigation, launchAtLogin, bringForward, &window);
            setupWindow->setWindowFlags(Qt::Dialog);
            setupWindow->setAttribute(Qt::WA_DeleteOnClose);
        }
        setupWindow->show();
        setupWindow->raise();
        setupWindow->activateWindow();
    };
    AppShell shell(window, environment, navigation, {quit, openSetup});
    window.show();
    bringForwardOnRequest = bringForward;

    const int status = app.exec();
    // Past the deadline capture may still be writing to a store that stopped answering;
    // waiting for it here would undo the bound on quitting.
    if (termination.deadlineExpired())
        endProcess(status);
    // The settings and setup windows have no parent: closed they delete themselves, still open
    // they go here, before the environment they read.
    delete settingsWindow;
    delete setupWindow;
    return status;
}

} // namespace

int main(int argc, char** argv) {
    using namespace marrowby;
    // Before any thread starts: glibc gives each new thread (store workers, the readings on the
    // thread pool) an arena of its own, up to eight per core, and memory freed in one arena
    // serves no other thread, so long readings leave tens of megabytes resident. Two arenas
    // keep that bounded and still spare the main thread most contention.
    mallopt(M_ARENA_MAX, 2);
    // Fixed thresholds. By default glibc raises the size from which a block gets a mapping of
    // its own to that of any such block freed (a day's segments, a stretch's blocks), and the
    // free memory it keeps at the top of an arena to twice that; after one long reading, later
    // readings' blocks come from the arenas and megabytes more stay resident. Fixed, a large
    // block is unmapped as it is freed and an arena keeps little free memory at its top.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
    // Before anything else: a quit signal from now on ends the process in order, never by the
    // default action, however early it comes.
    TerminationSignals::takeOver();
    QApplication app(argc, argv);
    // Qt's raster painting hands every large fill to the global thread pool, whose threads
    // retire after 30 s without work; a window repainted less often than that (a refresh
    // every 20 s or longer, a clock line once a minute) started and tore down its threads at
    // nearly every repaint. Kept, an idle thread costs nothing but its stack.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    QApplication::setApplicationName(QStringLiteral("Marrowby"));
    QApplication::setApplicationDisplayName(QStringLiteral("Marrowby"));
    QApplication::setApplicationVersion(QStringLiteral(MARROWBY_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("tamberwick.dev"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dev.tamberwick.marrowby"));
    QApplication::setWindowIcon(SymbolCatalog::appIcon());
    // Selected rows in the design's accent, with text made to be read on it.
    QApplication::setPalette(withSelectionColors(QApplication::palette()));

    const int status = runApplication(app);
    // What was let go of with deleteLater while the application closed is deleted now: the
    // event loop that would have done it has stopped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
