#pragma once

// The goals a benchmark holds itself to, checked against what it measured and printed as one
// table when it ends, so a run of all benchmarks reads as a list of goals met or missed.
// Header-only, like BenchData.h.
//
// Times are processor time of the whole process (every thread, the store workers included),
// which other work on a busy machine disturbs far less than wall-clock time. A goal measured
// again by a repetition keeps its best value: the least time, the most memory.

#include <benchmark/benchmark.h>

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace marrowby::bench {

// Processor seconds this process has used so far, all threads together.
inline double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The high-water mark of resident memory in MB (VmHWM), from /proc.
inline double peakResidentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Current resident memory in MB (VmRSS).
inline double residentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Lets the high-water mark start again from the current resident size.
inline void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

class Goals {
public:
    enum class Kind { time, memory, identical };

    static Goals& all() {
        static Goals goals;
        return goals;
    }

    // "`what` takes at most `factor` times its floor": both in seconds of processor time.
    void timeAgainstFloor(const std::string& what, double seconds, double floorSeconds,
                          double factor) {
        Row& row = rowFor(what, Kind::time);
        row.measured = std::min(row.measured.value_or(seconds), seconds);
        row.floor = std::min(row.floor.value_or(floorSeconds), floorSeconds);
        row.limit = *row.floor * factor;
        row.limitText = format("%.3g× floor", factor);
    }

    // "`what` takes at most `limitSeconds`" of processor time.
    void timeWithin(const std::string& what, double seconds, double limitSeconds) {
        Row& row = rowFor(what, Kind::time);
        row.measured = std::min(row.measured.value_or(seconds), seconds);
        row.limit = limitSeconds;
        row.limitText = format("%s", seconds_(limitSeconds).c_str());
    }

    // "`what` needs at most `limitMB`" of resident memory.
    void memoryWithin(const std::string& what, double megabytes, double limitMB,
                      const std::string& limitText = {}) {
        Row& row = rowFor(what, Kind::memory);
        row.measured = std::max(row.measured.value_or(megabytes), megabytes);
        row.limit = limitMB;
        row.limitText = limitText.empty() ? format("%.1f MB", limitMB) : limitText;
    }

    // "`what` comes out exactly as `expected`" (a digest).
    void identical(const std::string& what, const std::string& actual,
                   const std::string& expected) {
        Row& row = rowFor(what, Kind::identical);
        row.text = actual;
        row.limitText = expected;
        row.met = row.met.value_or(true) && actual == expected;
    }

    // Prints the table; answers whether every goal was met.
    bool print() const {
        std::printf("\n%-58s %14s %14s %16s  %s\n", "goal", "measured", "floor", "limit", "met");
        bool allMet = true;
        for (const auto& name : m_order) {
            const Row& row = m_rows.at(name);
            std::string measured, floor;
            bool met = false;
            switch (row.kind) {
            case Kind::time:
                measured = seconds_(*row.measured);
                floor = row.floor ? seconds_(*row.floor) : "";
                met = *row.measured <= row.limit;
                break;
            case Kind::memory:
                measured = format("%.1f MB", *row.measured);
                met = *row.measured <= row.limit;
                break;
            case Kind::identical:
                measured = row.text;
                met = *row.met;
                break;
            }
            allMet = allMet && met;
            std::printf("%-58s %14s %14s %16s  %s\n", name.c_str(), measured.c_str(), floor.c_str(),
                        row.limitText.c_str(), met ? "yes" : "NO");
        }
        std::fflush(stdout);
        return allMet;
    }

private:
    struct Row {
        Kind kind;
        std::optional<double> measured;
        std::optional<double> floor;
        double limit = 0;
        std::string limitText;
        std::string text;
        std::optional<bool> met;
    };

    Row& rowFor(const std::string& what, Kind kind) {
        auto found = m_rows.find(what);
        if (found == m_rows.end()) {
            m_order.push_back(what);
            found = m_rows.emplace(what, Row{kind, {}, {}, 0, {}, {}, {}}).first;
        }
        return found->second;
    }

    template <typename... Args> static std::string format(const char* pattern, Args... args) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, pattern, args...);
        return buffer;
    }
    static std::string seconds_(double seconds) {
        if (seconds >= 1)
            return format("%.2f s", seconds);
        if (seconds >= 1e-3)
            return format("%.2f ms", seconds * 1e3);
        return format("%.1f µs", seconds * 1e6);
    }

    std::vector<std::string> m_order;
    std::map<std::string, Row> m_rows;
};

// The processor time a benchmark's loop takes per iteration, recorded against a limit.
class CpuPerIteration {
public:
    CpuPerIteration() : m_start(processCpuSeconds()) {}
    double seconds(const benchmark::State& state) const {
        return (processCpuSeconds() - m_start) /
               double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    }
    void within(const benchmark::State& state, const std::string& what, double limitSeconds) {
        Goals::all().timeWithin(what, seconds(state), limitSeconds);
    }

private:
    double m_start;
};

// Runs the registered benchmarks, then prints their goals. Exits 0 even when a goal is
// missed: the table says so, and the other benchmarks of a run still run.
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Goals::all().print();
    return 0;
}

} // namespace marrowby::bench
