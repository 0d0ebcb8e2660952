// Reads the domain in front of one browser a number of times, as capture's poll does, and
// reports the reading and the processor time one read costs this process.
// Usage: marrowby_e2e_browser_probe <desktop identity> <reads>
#include "capture/SupportedBrowser.h"
#include "platform/linux/atspi/AtSpiBrowserContext.h"
#include "platform/linux/atspi/DBusAtSpiBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

namespace {

double processMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

const char* kindName(marrowby::BrowserDomainReading::Kind kind) {
    using Kind = marrowby::BrowserDomainReading::Kind;
    switch (kind) {
    case Kind::domain:
        return "domain";
    case Kind::browserNotRunning:
        return "browserNotRunning";
    case Kind::unsupportedBrowser:
        return "unsupportedBrowser";
    case Kind::notAuthorized:
        return "notAuthorized";
    case Kind::notDetermined:
        return "notDetermined";
    case Kind::pageHasNoWebDomain:
        return "pageHasNoWebDomain";
    case Kind::failed:
        return "failed";
    }
    return "?";
}

// Prints every call on the bus with the time it took, for finding out where a read goes.
class TracingBus final : public marrowby::AtSpiBus {
public:
    explicit TracingBus(std::shared_ptr<marrowby::AtSpiBus> bus) : m_bus(std::move(bus)) {}
    template <typename F> auto traced(const char* what, const QString& path, F call) {
        QElapsedTimer timer;
        timer.start();
        auto result = call();
        std::fprintf(stderr, "%-10s %-40s %6.2f ms\n", what, qPrintable(path),
                     double(timer.nsecsElapsed()) / 1e6);
        return result;
    }
    std::optional<bool> isAccessibilityEnabled(QDeadlineTimer d) override {
        return traced("enabled", {}, [&] { return m_bus->isAccessibilityEnabled(d); });
    }
    bool enableAccessibility(QDeadlineTimer d) override { return m_bus->enableAccessibility(d); }
    marrowby::AtSpiResult<QList<marrowby::AtSpiObject>> applications(QDeadlineTimer d) override {
        return traced("apps", {}, [&] { return m_bus->applications(d); });
    }
    marrowby::AtSpiResult<std::int64_t> processOf(const marrowby::AtSpiObject& o,
                                                  QDeadlineTimer d) override {
        return traced("pid", o.service, [&] { return m_bus->processOf(o, d); });
    }
    marrowby::AtSpiResult<QList<marrowby::AtSpiObject>> children(const marrowby::AtSpiObject& o,
                                                                 QDeadlineTimer d) override {
        return traced("children", o.path, [&] { return m_bus->children(o, d); });
    }
    marrowby::AtSpiResult<QList<marrowby::AtSpiObject>> embedded(const marrowby::AtSpiObject& o,
                                                                 QDeadlineTimer d) override {
        return traced("embedded", o.path, [&] { return m_bus->embedded(o, d); });
    }
    marrowby::AtSpiResult<std::uint32_t> role(const marrowby::AtSpiObject& o,
                                              QDeadlineTimer d) override {
        return traced("role", o.path, [&] { return m_bus->role(o, d); });
    }
    marrowby::AtSpiResult<std::uint64_t> states(const marrowby::AtSpiObject& o,
                                                QDeadlineTimer d) override {
        return traced("states", o.path, [&] { return m_bus->states(o, d); });
    }
    marrowby::AtSpiResult<QString> documentAttribute(const marrowby::AtSpiObject& o,
                                                     const QString& n, QDeadlineTimer d) override {
        return traced("attribute", o.path, [&] { return m_bus->documentAttribute(o, n, d); });
    }

private:
    std::shared_ptr<marrowby::AtSpiBus> m_bus;
};

} // namespace

int main(int argc, char** argv) {
    using namespace marrowby;
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <desktop identity> <reads>\n", argv[0]);
        return 2;
    }
    const QString identity = QString::fromLocal8Bit(argv[1]);
    const int reads = std::max(1, std::atoi(argv[2]));
    std::shared_ptr<AtSpiBus> bus = std::make_shared<DBusAtSpiBus>();
    if (qEnvironmentVariableIsSet("MARROWBY_PROBE_TRACE"))
        bus = std::make_shared<TracingBus>(bus);
    AtSpiBrowserContext reader(SupportedBrowser::all(), bus,
                               std::make_shared<ProcBrowserProcesses>());
    // The first read connects to the accessibility bus; capture pays that once per run.
    BrowserDomainReading reading = reader.readDomainNow(identity);
    double total = 0;
    double most = 0;
    for (int i = 0; i < reads; ++i) {
        const double before = processMilliseconds();
        reading = reader.readDomainNow(identity);
        const double spent = processMilliseconds() - before;
        total += spent;
        most = std::max(most, spent);
    }
    // What the settings hear of the same browser: the check made when capture starts and when
    // the user turns browser context on.
    const AutomationConsent consent = reader.automationConsentNow(identity, false);
    std::printf("reading=%s host=%s code=%d consent=%s cpu_ms_mean=%.2f cpu_ms_max=%.2f\n",
                kindName(reading.kind),
                reading.domainValue ? qPrintable(reading.domainValue->host()) : "-", reading.code,
                qPrintable(rawValue(consent)), total / reads, most);
    return 0;
}
