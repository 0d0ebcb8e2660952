// One capture observation on the X11 desktop under Xvfb: the active window changes to another
// application, the activation arrives through the provider's stream, then the snapshot and the
// window title are read as the coordinator does.
#include "../tests/platform/XvfbDisplay.h"

#include "platform/linux/x11/X11FrontmostProvider.h"
#include "platform/linux/x11/X11WindowTitleReader.h"

#include "BenchGoal.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace marrowby;
using namespace marrowby::bench;

namespace {

test::XvfbDisplay* server = nullptr;

void observation(benchmark::State& state) {
    test::TestDesktop desktop(server->name());
    desktop.advertiseActiveWindow(true);
    const xcb_window_t windows[] = {
        desktop.createApplicationWindow(1001, "editor", "Editor", "Chapter one"),
        desktop.createApplicationWindow(1002, "xterm", "XTerm", "make bench"),
    };
    desktop.activate(windows[0]);
    auto resolver = std::make_shared<DesktopEntryResolver>(QStringList{});
    X11FrontmostProvider provider(resolver, std::make_shared<SystemTimeSource>(), server->name());
    X11WindowTitleReader reader(resolver, server->name());
    auto activations = provider.activations();

    size_t next = 1;
    CpuPerIteration cpu;
    for (auto _ : state) {
        desktop.activate(windows[next]);
        QList<FrontmostApplicationSnapshot> arrived;
        while (arrived.isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            arrived = activations.takeBuffered();
        }
        const auto snapshot = provider.currentSnapshot();
        const auto title = QCoro::waitFor(reader.focusedWindow(*snapshot, 2.0f));
        benchmark::DoNotOptimize(title);
        next = 1 - next;
    }
    // Capture observes every change of the window in front: one must cost next to nothing.
    cpu.within(state, "capture: one X11 observation: CPU time", 0.005);
}
BENCHMARK(observation)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    test::XvfbDisplay display;
    if (!display.isRunning()) {
        std::fprintf(stderr, "Xvfb is needed: %s\n", qPrintable(display.failure()));
        return 0;
    }
    server = &display;
    return marrowby::bench::runBenchmarks(argc, argv);
}
