#pragma once

#include "app/AppPreferences.h"
#include "app/CaptureSession.h"
#include "app/StoreSession.h"
#include "capture/ContinuousClockSleeping.h"
#include "domain/LocalDay.h"

#include <QLocale>
#include <QObject>
#include <functional>
#include <memory>

namespace marrowby {

class ActivitySegmentRepository;
class StoreContainer;

// The composition root: one per process. It builds the user's preferences and the two pieces
// the screens work with, the store session (`store()`: the local store, its problem and retry,
// history deletion) and the capture session (`capture()`: the coordinator, its status, pause
// and permissions), and wires them: once the store is open, capture is built over it when
// capture is enabled, and a deletion holds capture's writer barrier. Every platform service
// comes in through `Services`, so the whole of it runs headless in tests. Lives on the UI
// thread.
class AppEnvironment final : public QObject {
    Q_OBJECT
public:
    struct Configuration {
        bool captureEnabled = true;
        bool usesInMemoryStore = false;
        QLocale locale; // its currency seeds the billing settings
    };

    // What the root is built from: capture's sources and services, which the capture session
    // takes as they are (see CaptureSession::Services; absent, the clock is the system's and the
    // preferences are the user defaults), and the store's.
    struct Services : CaptureSession::Services {
        // Opens the store container; throws on failure. Default: the application's store.
        std::function<std::shared_ptr<StoreContainer>(bool inMemory)> openStore;
        // Makes this process the store's owner before each opening of a store on disk, or
        // throws (another copy owns it); absent, nothing is locked (hosted runs, tests).
        std::function<void()> lockStore;
        // Opens the store on a thread of its own (see StoreSession::Services).
        bool opensStoreInBackground = false;
        // Puts something in front of the store capture saves into (a test's failing store);
        // default: capture saves into the store itself.
        std::function<std::shared_ptr<ActivitySegmentRepository>(
            std::shared_ptr<ActivitySegmentRepository>)>
            captureRepository;
    };

    // Opens the store at once (see StoreSession::openAtLaunch); never fails.
    AppEnvironment(Configuration configuration, Services services, QObject* parent = nullptr);
    ~AppEnvironment() override;

    // The live environment, if any; never keeps it alive. The termination path reaches the
    // environment only through it.
    static AppEnvironment* current();

    StoreSession& store() const { return *m_store; }
    CaptureSession& capture() const { return *m_capture; }
    AppPreferences& preferences() const { return *m_preferences; }
    const Configuration& configuration() const { return m_configuration; }
    std::shared_ptr<TimeSource> timeSource() const { return m_timeSource; }
    // Sleeps on the clock that keeps counting through a suspend; may be null in tests.
    std::shared_ptr<ContinuousClockSleeping> sleeper() const { return m_sleeper; }

    bool hasPresentedOnboarding() const { return m_hasPresentedOnboarding; }
    void setHasPresentedOnboarding(bool presented) { m_hasPresentedOnboarding = presented; }

private:
    void buildCaptureOnceOpen();

    Configuration m_configuration;
    std::shared_ptr<AppPreferences> m_preferences;
    std::shared_ptr<TimeSource> m_timeSource;
    std::shared_ptr<ContinuousClockSleeping> m_sleeper;
    std::function<std::shared_ptr<ActivitySegmentRepository>(
        std::shared_ptr<ActivitySegmentRepository>)>
        m_captureRepository;
    bool m_hasPresentedOnboarding = false;
    // Declared in this order so that the store session goes first, while capture still exists:
    // store work still under way gets its answers then, and a deletion among it still holds
    // capture's writer barrier.
    std::unique_ptr<CaptureSession> m_capture;
    std::unique_ptr<StoreSession> m_store;
};

} // namespace marrowby
