#pragma once

#include "capture/BrowserDomainReading.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;

namespace marrowby {

// The browser poll run on a reader's own thread: its clock (the continuous clock) and its reads
// stay there, and a reading reaches the owner's thread only when it differs from what the owner
// holds for the browser. A browser stays in front for hours, and a poll every 3 s that woke the
// owner's thread for a reading it then dropped cost the whole application more than the read.
//
// What counts as the same is what the owner would drop: the same domain, or no domain (a failed
// read, a page without one) while it holds none. The owner tells the poll what it holds
// whenever that changes, from any source; a read that finds something else is handed over, so
// a domain another observation set is corrected by the next read that disagrees with it.
//
// Made by the reader, used on the owner's thread (which must run an event loop); the reader's
// thread must outlive the poll's last read, which it does as long as the reader outlives the
// poll.
class BrowserDomainPoll {
public:
    // A read that blocks the reader's thread until it has an answer (with its own deadline).
    using BlockingRead = std::function<BrowserDomainReading(const QString& bundleIdentifier)>;
    // Whether the browser is still the application in front; asked on the reader's thread
    // before every read, so it must be safe there.
    using StillInFront = std::function<bool()>;
    // Called on the owner's thread with a reading that differs from what it holds.
    using Changed = std::function<void(const BrowserDomainReading&)>;

    BrowserDomainPoll(QThread* readerThread, BlockingRead read);
    ~BrowserDomainPoll();
    BrowserDomainPoll(const BrowserDomainPoll&) = delete;
    BrowserDomainPoll& operator=(const BrowserDomainPoll&) = delete;

    // Polls `bundleIdentifier` every `interval` seconds, the first read one interval from now and
    // each next one an interval after the read before ended. Replaces any earlier poll: a read
    // of it still under way is dropped.
    void start(QString bundleIdentifier, double interval, std::optional<BrowserDomain> held,
               StillInFront stillInFront, Changed changed);
    // What the owner holds for the browser now.
    void hold(std::optional<BrowserDomain> domain);
    // No further reads; a read under way is dropped.
    void stop();
    bool isRunning() const { return m_running; }

    // One read now, on the reader's thread, besides the interval's (for tests, which do not
    // wait out intervals).
    void readNow();

private:
    struct Shared;
    class Ticker;

    std::shared_ptr<Shared> m_shared;
    Ticker* m_ticker;
    std::unique_ptr<QObject> m_home;
    Changed m_changed;
    std::uint64_t m_generation = 0;
    bool m_running = false;
};

} // namespace marrowby
