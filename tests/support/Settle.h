#pragma once

#include "store/StoreWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QThreadPool>
#include <chrono>

namespace marrowby::test {

// Runs the event loop for at least `atLeast`, then until nothing the test started is still in
// flight: no store job of this thread awaiting its answer and nothing running in the global
// thread pool (the engines), over a few passes in a row, since an answer often asks for the
// next one. False when that has not happened by `deadline`. What waits on a test's own gate
// is not in flight: it waits for the test.
[[nodiscard]] inline bool settle(std::chrono::milliseconds atLeast = std::chrono::milliseconds(0),
                                 std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    constexpr int kQuietPasses = 3;
    QElapsedTimer running;
    running.start();
    const QDeadlineTimer giveUp(deadline);
    int quietPasses = 0;
    while (quietPasses < kQuietPasses || running.elapsed() < atLeast.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool quiet = StoreWorker::awaitingAnswers() == 0 &&
                           QThreadPool::globalInstance()->activeThreadCount() == 0;
        quietPasses = quiet ? quietPasses + 1 : 0;
        if (quietPasses >= kQuietPasses && running.elapsed() >= atLeast.count())
            return true;
        if (giveUp.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace marrowby::test
