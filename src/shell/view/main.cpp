#include "app/AppEnvironment.h"
#include "app/AppNavigation.h"
#include "app/AppPreferences.h"
#include "app/AppTermination.h"
#include "app/ApplicationActivating.h"
#include "app/SecondCopyNotice.h"
#include "app/StoreInstanceLock.h"
#include "app/TerminationSignals.h"
#include "app/UserDefaults.h"
#include "capture/BootClockSleeper.h"
#include "capture/SupportedBrowser.h"
#include "capture/UserDefaultsCapturePauseStore.h"
#include "design/AccessibleRoles.h"
#include "design/DynamicColor.h"
#include "design/FocusRingStyle.h"
#include "design/SymbolCatalog.h"
#include "domain/Loggers.h"
#include "onboarding/view/OnboardingWindow.h"
#include "platform/linux/SessionCaptureSources.h"
#include "platform/linux/atspi/AtSpiBrowserContext.h"
#include "platform/linux/atspi/DBusAtSpiBus.h"
#include "platform/linux/system/DesktopEntryResolver.h"
#include "platform/linux/system/LogindBoundaryProvider.h"
#include "platform/linux/system/TimedatedTimeZoneChangeProvider.h"
#include "records/model/RecordsReadingCache.h"
#include "review/model/ReviewModel.h"
#include "review/model/ReviewWorkspace.h"
#include "settings/model/LaunchAtLogin.h"
#include "settings/view/SettingsWindow.h"
#include "shell/view/AboutBox.h"
#include "shell/view/AppShell.h"
#include "shell/view/ApplicationMenus.h"
#include "shell/view/HiddenTrayIconBar.h"
#include "shell/view/MainWindow.h"
#include "shell/view/QuitConfirmation.h"
#include "shell/view/Screens.h"
#include "shell/view/TrayMenu.h"
#include "store/StoreLocation.h"

#include <QApplication>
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
productionServices(const marrowby::SessionCaptureSources& sources,
                   const std::shared_ptr<marrowby::TimeSource>& timeSource,
                   const std::shared_ptr<marrowby::UserDefaults>& defaults,
                   const std::shared_ptr<marrowby::ContinuousClockSleeping>& sleeper) {
    using namespace marrowby;
    AppEnvironment::Services services;
    services.makeCaptureProviders = [timeSource, sources] {
        return CaptureProviders{sources.frontmost, sources.focusedWindow,
                                std::make_shared<LogindBoundaryProvider>(timeSource), sources.idle,
                                std::make_shared<TimedatedTimeZoneChangeProvider>()};
    };
    services.trustProbe = sources.trustProbe;
    services.windowTitleSource = sources.source;
    services.desktopExtension = sources.extension;
    // The browser's domain comes through the desktop's accessibility bus, on X11 and Wayland.
    services.browserContext = std::make_shared<AtSpiBrowserContext>(
        SupportedBrowser::all(), std::make_shared<DBusAtSpiBus>(),
        std::make_shared<ProcBrowserProcesses>(), sources.frontWindow);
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
    const bool hosted = isRunningUnderTests();
    const std::unique_ptr<ApplicationActivating> activation =
        sessionBusApplicationActivation(!hosted);
    // The folder this copy records into, named to a copy already running and by this one to
    // later launches; found before anything is created.
    const QString storeDirectory = storeDirectoryPath(QProcessEnvironment::systemEnvironment());
    // Later launches can reach this copy from here on; they are answered once the event loop
    // runs, when the main window exists.
    std::function<void(const QString&)> bringForwardOnRequest;
    const bool answering =
        activation->answerActivations([&bringForwardOnRequest](const QString& requested) {
            if (bringForwardOnRequest)
                bringForwardOnRequest(requested);
        });
    // One copy runs per session, whatever store it uses, since two would record the same
    // desktop: a copy already answering on the session bus is brought forward and told which
    // folder this launch was for, and this launch leaves before it touches any store folder.
    if (!hosted && !answering && activation->handOverToAnsweringCopy(storeDirectory)) {
        qCInfo(appLog(),
               "A second launch found Marrowby already running in this session and handed over "
               "to it");
        endProcess(0);
    }
    // One copy owns the store, also across sessions: a launch that finds it held brings its
    // owner forward and leaves.
    if (!hosted)
        guardSingleInstance(
            QProcessEnvironment::systemEnvironment(),
            {[&activation](std::int32_t pid) { activation->activateRunningInstance(pid); },
             endProcess});

    // Asked to quit before there is anything to save: nothing more is built.
    if (TerminationSignals::anyReceived())
        return 0;

    auto defaults = std::make_shared<UserDefaults>();
    auto sleeper = std::make_shared<BootClockSleeper>();
    auto timeSource = std::make_shared<SystemTimeSource>();
    // The session decides where the frontmost window, its title and idleness come from.
    const SessionCaptureSources sources =
        makeSessionCaptureSources(detectDesktopSession(QProcessEnvironment::systemEnvironment()),
                                  std::make_shared<DesktopEntryResolver>(), timeSource);
    AppEnvironment environment({!hosted, hosted, QLocale()},
                               productionServices(sources, timeSource, defaults, sleeper));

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
    MainWindow window(navigation);
    auto bringForward = [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    };
    // Quit chosen by the user asks first when it would lose what the store has not accepted.
    QuitConfirmation quitConfirmation(
        {[&environment] { return environment.capture().quitWarning(); },
         [&termination] { termination.requestTermination(); },
         [&window]() -> QWidget* { return window.isVisible() ? &window : nullptr; }});
    auto quit = [&quitConfirmation] { quitConfirmation.request(); };
    auto openReview = [&] {
        navigation.navigate(SidebarDestination::review);
        bringForward();
    };
    TrayMenu tray(environment.capture(), {openReview, openSettings, quit});
    // Without a tray on this desktop the review screen says so: at once when the session has no
    // tray at all, else once the icon has been missing for 10 s.
    MenuBarIconNotice trayNotice(
        std::make_shared<SystemTrayIconLocator>(tray.trayIcon()),
        std::make_shared<MainWindowSource>(&window, sources.isDisplayAsleep),
        environment.timeSource(), std::make_shared<TaskMenuBarNoticeWake>(sleeper), sleeper);
    HiddenTrayBarPlacement trayNoticePlacement;
    HiddenTrayNoticeWatch trayNoticeWatch(trayNotice, trayNoticePlacement, &window);
    const ScreenContext screens{environment,          navigation,
                                reviewWorkspace,      openSettings,
                                &trayNoticePlacement, std::make_shared<RecordsReadingCache>()};
    installScreens(window, screens);
    ApplicationMenus menus(
        window, environment.capture(), environment.timeSource(),
        [&](ApplicationCommand command, std::optional<TimedPauseOption>) {
            switch (command) {
            case ApplicationCommand::quit:
                quit();
                break;
            case ApplicationCommand::about: {
                auto* about = new AboutBox(QCoreApplication::applicationVersion(), &window);
                about->setAttribute(Qt::WA_DeleteOnClose);
                about->open();
                break;
            }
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
    bringForwardOnRequest = [&](const QString& requested) {
        // A launch for another store folder is told, on the review screen, why nothing started.
        if (const std::optional<QString> notice = secondCopyNotice(storeDirectory, requested)) {
            qCInfo(appLog(), "%s", qUtf8Printable(*notice));
            navigation.navigate(SidebarDestination::review);
            reviewWorkspace.setCommandNotice(*notice);
        }
        bringForward();
    };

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
    installAccessibleRoles(); // after QApplication, whose own answers it must come before
    installFocusRingStyle();

    const int status = runApplication(app);
    // What was let go of with deleteLater while the application closed is deleted now: the
    // event loop that would have done it has stopped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
