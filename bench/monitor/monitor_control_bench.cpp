// How long Ping all, Stop and Stop all keep the calling (UI) thread while a
// monitor run checks HOSTS loopback entries back to back, against the cost
// of starting and joining one thread, measured in the same run. Also: how
// long after Stop all the last job thread has ended, and the check rate.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "monitor/monitor_control.h"
#include "support/monitor_doubles.h"
#include "support/test_doubles.h"

using namespace corvane;
using namespace corvane::bench;
using Steady = std::chrono::steady_clock;

namespace {

template <class F> double micros(F f) {
    auto t0 = Steady::now();
    f();
    return std::chrono::duration<double, std::micro>(Steady::now() - t0).count();
}


} // namespace

int main(int argc, char** argv) {
    const int hosts = argc > 1 ? std::atoi(argv[1]) : 200;
    const auto dir = std::filesystem::temp_directory_path() / ("monitor-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Options options;
    Tree tree;
    for (int i = 0; i < hosts; ++i) tree.nodes.push_back({"127.0.0.1", 1, 0});
    Sink sink;
    RunGate gate;
    Silent tone;
    MonitorTiming timing;
    timing.startDelay = std::chrono::milliseconds(0);
    timing.positionPause = std::chrono::milliseconds(0);
    MonitorServices s{options, tree, sink, gate, RealClock::instance(), tone, ActivityLog(dir / "ping.log"),
                      nullptr, nullptr, nullptr, timing};

    std::vector<double> peer, startAll, stopOne, stopAll, ended;
    long checks = 0;
    double busySeconds = 0;
    {
        MonitorControl control(s);
        for (int round = 0; round < 15; ++round) {
            peer.push_back(micros([] { std::jthread t([] {}); }));
            startAll.push_back(micros([&] { control.startPingAll(); }));
            const long before = sink.rows;
            const auto t0 = Steady::now();
            while (control.live().runners == 0) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            checks += sink.rows - before;
            busySeconds += std::chrono::duration<double>(Steady::now() - t0).count();
            stopOne.push_back(micros([&] { control.stop(); }));
            stopAll.push_back(micros([&] { control.stopAll(); }));
            ended.push_back(micros([&] {
                while (control.live().runners + control.live().watchdogs + control.live().pingers)
                    std::this_thread::yield();
            }));
        }
    }
    std::filesystem::remove_all(dir);
    const double p = median(peer);
    std::printf("hosts %d, %ld echo checks in %.1f s (%.0f per second, each logged and reported)\n", hosts,
                checks, busySeconds, checks / busySeconds);
    std::printf("peer: start and join one thread       %8.1f us\n", p);
    std::printf("Ping all (UI thread)                  %8.1f us  %.2fx peer\n", median(startAll), median(startAll) / p);
    std::printf("Stop (UI thread)                      %8.1f us  %.2fx peer\n", median(stopOne), median(stopOne) / p);
    std::printf("Stop all (UI thread)                  %8.1f us  %.2fx peer\n", median(stopAll), median(stopAll) / p);
    std::printf("Stop all until every job has ended    %8.1f us  %.2fx peer\n", median(ended), median(ended) / p);
    return 0;
}
