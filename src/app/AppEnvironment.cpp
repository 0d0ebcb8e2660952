/*
 * Wires the preferences, time source, store session and capture session together, then starts
 * opening the store. Capture starts only after the store session reports it has opened. The
 * environment registers itself through a guarded pointer, which becomes null once the object is
 * destroyed.
 */
#include "app/AppEnvironment.h"

#include "app/UserDefaults.h"
#include "capture/CaptureCoordinator.h"

namespace marrowby {

namespace {

// The QPointer clears itself when its AppEnvironment is destroyed, so current() then returns null
// rather than a dangling pointer.
QPointer<AppEnvironment>& currentEnvironment() {
    static QPointer<AppEnvironment> environment;
    return environment;
}

} // namespace

AppEnvironment::AppEnvironment(Configuration configuration, Services services, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)),
      m_preferences(std::move(services.preferences)), m_timeSource(std::move(services.timeSource)),
      m_sleeper(std::move(services.sleeper)),
      m_captureRepository(std::move(services.captureRepository)) {
    // Defaults are supplied here when the caller passes no time source or no preferences.
    if (!m_timeSource)
        m_timeSource = std::make_shared<SystemTimeSource>();
    if (!m_preferences)
        m_preferences = std::make_shared<AppPreferences>(std::make_shared<UserDefaults>());
    StoreSession::Services store;
    store.openStore = std::move(services.openStore);
    store.lockStore = std::move(services.lockStore);
    store.opensStoreInBackground = services.opensStoreInBackground;
    store.usesInMemoryStore = m_configuration.usesInMemoryStore;
    store.locale = m_configuration.locale;
    store.preferences = m_preferences;
    store.timeSource = m_timeSource;
    store.sleeper = m_sleeper;
    // The lambda reads m_capture only when it is called. m_capture is created before m_store
    // below, so the store session cannot reach it before it exists.
    store.captureWriter = [this]() -> CaptureWriterBarrier* {
        return m_capture->coordinator().get();
    };
    // The rest of the services are capture's.
    CaptureSession::Services capture = std::move(services);
    capture.timeSource = m_timeSource;
    capture.sleeper = m_sleeper;
    capture.preferences = m_preferences;
    m_capture = std::make_unique<CaptureSession>(std::move(capture));
    // Registered as current before the store session is created and starts opening.
    currentEnvironment() = this;
    m_store = std::make_unique<StoreSession>(std::move(store));
    // Connected before openAtLaunch, so an `opened` signal emitted during the opening itself is
    // not missed.
    connect(m_store.get(), &StoreSession::opened, this, &AppEnvironment::buildCaptureOnceOpen);
    m_store->openAtLaunch();
}

AppEnvironment::~AppEnvironment() {
    // No status reaches the screens from here on. Then the store session goes, answering the
    // store work still under way while capture still exists, and capture last (see the
    // members' order).
    m_capture->stopMirroringStatus();
}

AppEnvironment* AppEnvironment::current() {
    return currentEnvironment();
}

void AppEnvironment::buildCaptureOnceOpen() {
    // Returns when capture is disabled or already built, so repeated `opened` signals start
    // capture at most once.
    if (!m_configuration.captureEnabled || m_capture->isBuilt())
        return;
    std::shared_ptr<ActivitySegmentRepository> repository = m_store->repository();
    // When set, m_captureRepository wraps the store's repository before capture receives it.
    m_capture->start(m_captureRepository ? m_captureRepository(std::move(repository))
                                         : std::move(repository));
}

} // namespace marrowby
