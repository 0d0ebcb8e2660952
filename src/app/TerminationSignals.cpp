/*
 * Installs handlers for SIGTERM, SIGINT and SIGHUP that set a flag and push the signal's number as
 * one byte into a nonblocking socket pair; the instance watches the pair's read end with a socket
 * notifier and re-emits each byte as `received` from the event loop. The constructor calls
 * takeOver itself, so the sockets exist before the notifier is made.
 */
#include "app/TerminationSignals.h"

#include "domain/Loggers.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace marrowby {

namespace {

// Made once and never closed: a handler may run at any moment, and a closed descriptor's
// number could by then belong to another file.
int signalSockets[2] = {-1, -1};
volatile std::sig_atomic_t signalReceived = 0;
constexpr int kHandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signalNumber) {
    // The write below may change errno under the interrupted code, so it is restored before
    // returning.
    const int savedErrno = errno;
    signalReceived = 1;
    // The number travels as one byte, e.g. SIGTERM 15 becomes byte 15 and comes back as 15 in
    // drain.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

void TerminationSignals::takeOver() {
    // A valid write end means the take-over already happened, so later calls change nothing.
    if (signalSockets[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        signalSockets[0] = signalSockets[1] = -1;
        qCWarning(appLog(), "Termination signals are not handled: no socket pair");
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets slow system calls interrupted by the handler resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kHandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

bool TerminationSignals::anyReceived() {
    return signalReceived != 0;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    takeOver();
    if (signalSockets[1] < 0)
        return;
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
}

TerminationSignals::~TerminationSignals() {
    delete m_notifier;
    m_notifier = nullptr;
}

void TerminationSignals::drain() {
    unsigned char byte = 0;
    // Reads until the nonblocking socket has no byte left, so several signals queued before one
    // activation each emit once.
    while (::read(signalSockets[1], &byte, 1) == 1)
        emit received(int(byte));
}

} // namespace marrowby
