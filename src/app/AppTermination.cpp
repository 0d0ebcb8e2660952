#include "app/AppTermination.h"

#include "app/AppEnvironment.h"
#include "app/BoundedShutdown.h"
#include "app/CapturePresentation.h"
#include "app/DetachedTask.h"
#include "app/StoreInstanceLock.h"
#include "capture/CaptureCoordinator.h"
#include "domain/Loggers.h"

#include <QEvent>
#include <QPointer>

namespace marrowby {

AppTermination::AppTermination(std::shared_ptr<ContinuousClockSleeping> sleeper,
                               std::function<void()> terminate, QObject* parent)
    : QObject(parent), m_sleeper(std::move(sleeper)), m_terminate(std::move(terminate)) {}

bool AppTermination::quitsAfterLastWindowClosed() {
    return isRunningUnderTests();
}

void AppTermination::requestTermination() {
    if (m_isTerminating)
        return;
    QPointer<AppEnvironment> environment = AppEnvironment::current();
    m_isTerminating = true;
    if (!environment) {
        m_letsQuit = true;
        m_terminate();
        return;
    }
    logActivityAtRisk(environment->capture());
    // Capture's last segments, then the store session's own first write if it is still under
    // way: both inside the one deadline.
    auto flush = [environment]() -> QCoro::Task<CaptureShutdownOutcome> {
        std::shared_ptr<CaptureCoordinator> coordinator =
            environment ? environment->capture().coordinator() : nullptr;
        CaptureShutdownOutcome outcome = CaptureShutdownOutcome::notRunning();
        if (coordinator)
            outcome = co_await coordinator->shutdown();
        if (environment)
            co_await environment->store().finishOwnWrites();
        co_return outcome;
    };
    auto run = [](QPointer<AppTermination> self, std::shared_ptr<ContinuousClockSleeping> sleeper,
                  std::function<QCoro::Task<CaptureShutdownOutcome>()> operation) -> QCoro::Task<> {
        const bool expired = co_await flushAndLog(kFlushDeadline, sleeper, std::move(operation));
        if (!self)
            co_return;
        self->m_deadlineExpired = expired;
        self->m_letsQuit = true;
        self->m_terminate();
        emit self->terminationFinished();
    };
    startDetached(run(this, m_sleeper, flush), "Saving capture before quitting");
}

QCoro::Task<bool>
AppTermination::flushAndLog(double deadline, std::shared_ptr<ContinuousClockSleeping> sleeper,
                            std::function<QCoro::Task<CaptureShutdownOutcome>()> flush) {
    const BoundedOutcome<CaptureShutdownOutcome> outcome =
        co_await BoundedShutdown::run<CaptureShutdownOutcome>(deadline, std::move(sleeper),
                                                              std::move(flush));
    logOutcome(outcome.completed);
    co_return outcome.isDeadlineExpired();
}

void AppTermination::logActivityAtRisk(const CaptureSession& capture) {
    const std::optional<CaptureSaveFailure> failure = capture.captureStatus().saveFailure;
    const UnsavedCapture unsaved = capture.unsavedCapture();
    if (!failure || unsaved.segmentCount <= 0)
        return;
    // Whoever asked (a signal, the session's end, a confirmed Quit), the log says what is at
    // stake before the flush tries one last time.
    qCCritical(persistenceLog(), "Quitting while the store cannot be written (%s): %s may be lost",
               qUtf8Printable(saveFailureReason(*failure)),
               qUtf8Printable(unsavedCaptureAmount(unsaved, QLocale::c())));
}

bool AppTermination::eventFilter(QObject* watched, QEvent* event) {
    // A quit that did not come through here (the session manager's end of the session, the
    // platform's own termination) is turned into the ordered one; only the quit the ordered
    // one makes at its end passes.
    // Until the flush is decided no other quit gets through.
    if (event->type() == QEvent::Quit && !m_letsQuit) {
        if (!m_isTerminating) {
            qCInfo(appLog(), "Quit requested by the desktop; saving what capture holds first");
            requestTermination();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppTermination::sessionEnding() {
    if (m_isTerminating)
        return;
    qCInfo(appLog(), "The desktop session is ending; saving what capture holds first");
    requestTermination();
}

void AppTermination::logOutcome(const std::optional<CaptureShutdownOutcome>& outcome) {
    if (!outcome) {
        qCCritical(persistenceLog(), "Termination deadline expired before the shutdown flush "
                                     "finished; any evidence still in memory is lost");
        return;
    }
    switch (outcome->kind) {
    case CaptureShutdownOutcome::Kind::persisted:
        qCInfo(persistenceLog(), "Shutdown flush persisted every observed segment");
        break;
    case CaptureShutdownOutcome::Kind::incomplete:
        qCCritical(persistenceLog(),
                   "Shutdown flush left %ld segment(s) unsaved; the store did not accept them",
                   outcome->unsavedSegmentCount);
        break;
    case CaptureShutdownOutcome::Kind::notRunning:
        break;
    }
}

} // namespace marrowby
