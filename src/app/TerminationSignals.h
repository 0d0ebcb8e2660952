#pragma once

#include <QObject>

class QSocketNotifier;

namespace marrowby {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the UI thread. The handler only writes
// one byte into a socket pair and sets a flag (the only async-signal-safe things to do); a
// socket notifier on the other end emits `received`. One instance per process.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // Takes the signals over for the rest of the process; call it first thing in `main`. A
    // signal that arrives before an instance exists waits in the socket pair and is emitted once
    // the instance's event loop runs. Safe to call more than once.
    static void takeOver();
    // Whether a quit signal has arrived since the take-over.
    static bool anyReceived();

    // Takes the signals over when that has not happened yet.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Stops emitting; the signals stay taken over, so one that arrives while the process winds
    // down does not kill it by the default action.
    ~TerminationSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace marrowby
