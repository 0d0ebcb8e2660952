// The browser poll's own cost against a real browser: reads the domain in front of one browser
// every few seconds through the desktop's accessibility bus, as capture's poll does (through the
// reader's own thread), while bench/browser_poll.sh switches tabs. For each read it counts the
// processor time of the whole process, the calls on the accessibility bus, the looks at the
// accessibility switch (a session-bus call only until the launcher's word is followed), the
// main thread's voluntary context switches, and whether the read missed its deadline; it
// prints the figures of the reads that found what the read before found (nothing changed: the
// common case of a page kept in front) and of all reads, against their goals. The reader
// learns the window in front as the application's does, from an X11 activation watcher.
//
// Usage: bench_browser_poll <desktop identity> <seconds> [interval in seconds, default 3]
#include "capture/SupportedBrowser.h"
#include "platform/linux/atspi/AtSpiBrowserContext.h"
#include "platform/linux/atspi/DBusAtSpiBus.h"
#include "platform/linux/x11/X11FrontmostProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace marrowby;

namespace {

double processMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The main thread's voluntary context switches so far: each is a wait on another thread.
long mainThreadSwitches() {
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(getpid()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(24).trimmed().toLong();
    }
    return 0;
}

// Counts the calls a read makes, and the ones that ran out of time.
class CountingBus final : public AtSpiBus {
public:
    explicit CountingBus(std::shared_ptr<AtSpiBus> bus) : m_bus(std::move(bus)) {}
    int accessibilityCalls = 0;
    int sessionCalls = 0;
    int timedOut = 0;

    std::optional<bool> isAccessibilityEnabled(QDeadlineTimer d) override {
        ++sessionCalls;
        const auto answer = m_bus->isAccessibilityEnabled(d);
        timedOut += answer ? 0 : int(d.hasExpired());
        return answer;
    }
    bool enableAccessibility(QDeadlineTimer d) override { return m_bus->enableAccessibility(d); }
    AtSpiResult<QList<AtSpiObject>> applications(QDeadlineTimer d) override {
        return counted(m_bus->applications(d));
    }
    AtSpiResult<std::int64_t> processOf(const AtSpiObject& o, QDeadlineTimer d) override {
        // The real bus remembers the processes it found and asks the bus only once each.
        return m_bus->processOf(o, d);
    }
    AtSpiResult<QList<AtSpiObject>> children(const AtSpiObject& o, QDeadlineTimer d) override {
        return counted(m_bus->children(o, d));
    }
    AtSpiResult<QList<AtSpiObject>> embedded(const AtSpiObject& o, QDeadlineTimer d) override {
        return counted(m_bus->embedded(o, d));
    }
    AtSpiResult<std::uint32_t> role(const AtSpiObject& o, QDeadlineTimer d) override {
        return counted(m_bus->role(o, d));
    }
    AtSpiResult<std::uint64_t> states(const AtSpiObject& o, QDeadlineTimer d) override {
        return counted(m_bus->states(o, d));
    }
    AtSpiResult<QString> documentAttribute(const AtSpiObject& o, const QString& n,
                                           QDeadlineTimer d) override {
        return counted(m_bus->documentAttribute(o, n, d));
    }

private:
    template <typename T> T counted(T result) {
        ++accessibilityCalls;
        if (const auto* failure = std::get_if<AtSpiFailure>(&result))
            timedOut += *failure == AtSpiFailure::timedOut;
        return result;
    }
    std::shared_ptr<AtSpiBus> m_bus;
};

struct Tally {
    int reads = 0;
    double cpu = 0;
    double cpuMost = 0;
    long calls = 0;
    int callsMost = 0;
    long sessionCalls = 0;
    long switches = 0;
    int missed = 0;
    double wallMost = 0;

    void add(double spent, int callCount, int sessionCount, long switchCount, bool miss,
             double wall) {
        ++reads;
        cpu += spent;
        cpuMost = std::max(cpuMost, spent);
        calls += callCount;
        callsMost = std::max(callsMost, callCount);
        sessionCalls += sessionCount;
        switches += switchCount;
        missed += miss;
        wallMost = std::max(wallMost, wall);
    }
};

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

void print(const char* label, const Tally& tally, bool withGoals) {
    if (tally.reads == 0) {
        std::printf("  %-10s no reads\n", label);
        return;
    }
    const double cpu = tally.cpu / tally.reads;
    const double calls = double(tally.calls) / tally.reads;
    std::printf("  %-10s %4d reads  CPU %6.3f ms/read (most %6.3f)", label, tally.reads, cpu,
                tally.cpuMost);
    if (withGoals)
        std::printf("  goal <= 1 ms  %s", verdict(cpu <= 1.0));
    std::printf("\n  %-10s accessibility-bus calls %5.2f/read (most %d)", "", calls,
                tally.callsMost);
    if (withGoals)
        std::printf("  goal <= 2  %s", verdict(tally.callsMost <= 2));
    std::printf("\n  %-10s switch looks %4.2f/read, main-thread switches %5.2f/read\n", "",
                double(tally.sessionCalls) / tally.reads, double(tally.switches) / tally.reads);
    std::printf("  %-10s missed deadline %d of %d reads, slowest %.1f ms\n", "", tally.missed,
                tally.reads, tally.wallMost);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3 || QByteArray(argv[1]).startsWith("--")) {
        // scripts/run-bench.sh runs every benchmark alone; this one needs browsers in front.
        std::printf("needs a browser on an accessibility bus: run bench/browser_poll.sh\n"
                    "usage: %s <desktop identity> <seconds> [interval]\n",
                    argv[0]);
        return 0;
    }
    const QString identity = QString::fromLocal8Bit(argv[1]);
    const double seconds = std::max(1.0, std::atof(argv[2]));
    const double interval = argc > 3 ? std::max(0.01, std::atof(argv[3])) : 3.0;
    auto bus = std::make_shared<CountingBus>(std::make_shared<DBusAtSpiBus>());
    // The watcher follows the active window while the reads below run the event loop.
    auto record = std::make_shared<X11ActiveWindowRecord>();
    X11FrontmostProvider frontmost(std::make_shared<DesktopEntryResolver>(QStringList{}),
                                   std::make_shared<SystemTimeSource>(), QString(), record);
    auto activations = frontmost.activations();
    AtSpiBrowserContext reader(
        SupportedBrowser::all(), bus, std::make_shared<ProcBrowserProcesses>(),
        [record]() -> std::optional<std::uint64_t> { return record->activeWindow(); });
    // The first read connects to the accessibility bus; capture pays that once per run.
    BrowserDomainReading last = QCoro::waitFor(reader.readDomain(identity));

    Tally unchanged;
    Tally all;
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < qint64(seconds * 1000)) {
        QThread::usleep(static_cast<unsigned long>(interval * 1e6));
        bus->accessibilityCalls = bus->sessionCalls = bus->timedOut = 0;
        const long switches = mainThreadSwitches();
        const double before = processMilliseconds();
        QElapsedTimer wall;
        wall.start();
        const BrowserDomainReading reading = QCoro::waitFor(reader.readDomain(identity));
        const double spent = processMilliseconds() - before;
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        const bool missed =
            bus->timedOut > 0 || (reading.kind == BrowserDomainReading::Kind::failed &&
                                  reading.code == AtSpiBrowserContext::kTimedOut);
        const long switched = mainThreadSwitches() - switches;
        all.add(spent, bus->accessibilityCalls, bus->sessionCalls, switched, missed, wallMs);
        if (reading == last)
            unchanged.add(spent, bus->accessibilityCalls, bus->sessionCalls, switched, missed,
                          wallMs);
        last = reading;
    }
    std::printf("%s, a read every %.2f s for %.0f s; last reading %s\n", qPrintable(identity),
                interval, seconds,
                last.domainValue ? qPrintable(last.domainValue->host()) : "without a domain");
    print("unchanged", unchanged, true);
    print("all", all, false);
    return 0;
}
