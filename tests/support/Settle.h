#pragma once

#include "store/StoreWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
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
    int quietPasses = 0;
    // QTest::qWaitFor runs the event loop (deferred deletions included) between the checks.
    return QTest::qWaitFor(
        [&] {
            const bool quiet = StoreWorker::awaitingAnswers() == 0 &&
                               QThreadPool::globalInstance()->activeThreadCount() == 0;
            quietPasses = quiet ? quietPasses + 1 : 0;
            return quietPasses >= kQuietPasses && running.elapsed() >= atLeast.count();
        },
        int(deadline.count()));
}

} // namespace marrowby::test
