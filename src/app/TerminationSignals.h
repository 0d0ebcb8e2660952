#pragma once

#include <QObject>

class QSocketNotifier;

namespace marrowby {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the UI thread. The handler only writes
// one byte into a socket pair (the only async-signal-safe thing to do); a socket notifier on
// the other end emits `received`. One instance per process.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace marrowby
