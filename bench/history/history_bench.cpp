// The check history at full size: ROWS checks of one host every 2 s ending
// now (3,888,000 = 90 days), written in batches as the recorder does; then
// the history view's query for each range (series + availability), cold
// and warm, and one retention step; then the monitor's echo-check rate on
// loopback with recording off and on, alternating rounds, on that file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "coordinator/history_subscription.h"
#include "history/history_reader.h"
#include "history/history_recorder.h"
#include "history/history_writer.h"
#include "monitor/monitor_control.h"
#include "support/monitor_doubles.h"
#include "support/test_doubles.h"

using namespace corvane;
using namespace corvane::bench;
using Steady = std::chrono::steady_clock;

namespace {

template <class F> double millis(F f) {
    auto t0 = Steady::now();
    f();
    return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}


std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t kHour = 3600 * 1000LL, kDay = 24 * kHour;

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 3'888'000;
    const auto dir = std::filesystem::temp_directory_path() / ("history-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "history.db";
    const std::string host = "10.0.0.1";
    const std::int64_t end = nowMs();

    // 1. The history: one host every 2 s, a 20-minute outage every 3 days,
    // written in batches of 1000 like the recorder's.
    double writeMs = 0, writeCpu = 0;
    {
        HistoryDb db(file);
        HistoryWriter w(db);
        std::vector<CheckRecord> batch;
        std::uint32_t noise = 1;
        const double cpu0 = cpuSeconds();
        writeMs = millis([&] {
            for (long i = 0; i < rows; ++i) {
                noise = noise * 1103515245u + 12345u;
                CheckRecord r;
                r.atMs = end - (rows - i) * 2000LL;
                r.host = host;
                r.success = (r.atMs / (20 * 60000LL)) % 216 != 0;
                if (r.success) {
                    r.rttUs = (10 + static_cast<int>((noise >> 16) % 20)) * 1000;
                    r.ttl = 64;
                }
                batch.push_back(std::move(r));
                if (batch.size() == 1000) {
                    w.append(batch);
                    batch.clear();
                }
            }
            w.append(batch);
        });
        writeCpu = cpuSeconds() - cpu0;
    }
    std::printf("history: %ld checks of one host (%.1f days at 2 s), written in %.1f s (%.0f checks/s,"
                " %.2f us CPU each), file %.0f MB\n",
                rows, rows * 2.0 / 86400, writeMs / 1000, rows / (writeMs / 1000), writeCpu / rows * 1e6,
                std::filesystem::file_size(file) / 1e6);

    // 2. The view's query per range, as it runs on opening and on each range button.
    struct Range {
        const char* name;
        std::int64_t span;
    };
    const Range ranges[] = {{"last hour", kHour}, {"last day", kDay}, {"last week", 7 * kDay}, {"last 90 days", 90 * kDay}};
    {
        HistoryDb db(file, HistoryDb::Access::Read);
        HistoryReader reader(db);
        std::printf("%-14s %10s %10s %8s %12s\n", "range", "first ms", "median ms", "points", "availability");
        for (const Range& r : ranges) {
            HistorySeries s;
            const double first = millis([&] { s = reader.series(host, end - r.span, end); });
            std::vector<double> times;
            for (int i = 0; i < 7; ++i) times.push_back(millis([&] { s = reader.series(host, end - r.span, end); }));
            std::printf("%-14s %10.1f %10.1f %8zu %11.3f%%\n", r.name, first, median(times), s.buckets.size(),
                        s.availability.share().value_or(0) * 100);
        }
    }

    // 3. One retention step on the full file (the oldest 5000 checks past
    // an age of 80 days), as the recorder runs it between batches.
    {
        HistoryDb db(file);
        HistoryWriter w(db);
        RetentionRule rule;
        rule.maxAge = std::chrono::days(80);
        std::vector<double> steps;
        for (int i = 0; i < 5; ++i) steps.push_back(millis([&] { w.retentionStep(end, rule); }));
        std::printf("retention step (5000 checks, then free pages): median %.1f ms, max %.1f ms\n", median(steps),
                    *std::max_element(steps.begin(), steps.end()));
    }

    // 4. The monitor's check rate, recording off and on (into the full file).
    Options options;
    Tree tree;
    for (int i = 0; i < 50; ++i) tree.nodes.push_back({"127.0.0.1", 1, 0});
    RunGate gate;
    Silent tone;
    MonitorTiming timing;
    timing.startDelay = std::chrono::milliseconds(0);
    timing.positionPause = std::chrono::milliseconds(0);
    HistoryRecorder recorder(file, {});
    // The sink hands each published check to the recorder, as the outlet does.
    struct RecordingSink : Sink {
        HistoryRecorder* recorder = nullptr;
        void checkDone(Epoch e, const CheckResult& check) override {
            Sink::checkDone(e, check);
            if (recorder) recorder->record(toCheckRecord(check));
        }
    } recordingSink;
    // Wall-clock rates swing with whatever else the machine runs, so each
    // round also takes the process's CPU time per check (monitor, kernel
    // echo work and the recorder's writing, flushed inside the round).
    std::vector<double> off, on, cpuOff, cpuOn;
    for (int round = 0; round < 20; ++round) {
        const bool recording = round % 2 == 1;
        recordingSink.recorder = recording ? &recorder : nullptr;
        MonitorServices s{options, tree, recordingSink, gate, RealClock::instance(), tone, ActivityLog(dir / "ping.log"),
                          nullptr, nullptr, nullptr, timing};
        MonitorControl control(s);
        const double cpu0 = cpuSeconds();
        const long before = recordingSink.rows;
        control.startPingAll();
        while (control.live().runners == 0) std::this_thread::yield();
        const long started = recordingSink.rows;
        const auto t0 = Steady::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const long checks = recordingSink.rows - started;
        const double seconds = std::chrono::duration<double>(Steady::now() - t0).count();
        control.stopAll();
        while (control.live().runners) std::this_thread::yield();
        if (recording) recorder.flush();
        const double cpu = cpuSeconds() - cpu0;
        (recording ? on : off).push_back(checks / seconds);
        (recording ? cpuOn : cpuOff).push_back(cpu / static_cast<double>(recordingSink.rows - before) * 1e6);
    }
    recorder.flush();
    const double rateOff = median(off), rateOn = median(on);
    const double perOff = median(cpuOff), perOn = median(cpuOn);
    std::printf("monitor echo checks on loopback, median of 10 rounds each, recording off / on:\n");
    std::printf("  check rate        %8.0f/s %8.0f/s   recording costs %5.1f%% (wall clock, load-sensitive)\n",
                rateOff, rateOn, (1 - rateOn / rateOff) * 100);
    std::printf("  CPU per check     %8.1f us %7.1f us   recording costs %5.1f%% (monitor + kernel + writer)\n",
                perOff, perOn, (perOn / perOff - 1) * 100);
    std::printf("  %llu checks written, %llu failed writes\n", static_cast<unsigned long long>(recorder.health().written),
                static_cast<unsigned long long>(recorder.health().failedWrites));
    if (argc > 2 && std::string(argv[2]) == "keep") std::printf("kept %s\n", file.c_str());
    else std::filesystem::remove_all(dir);
    return 0;
}
