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
#include "support/test_doubles.h"

using namespace corvane;
using Steady = std::chrono::steady_clock;

namespace {

struct Options : MonitorOptions {
    std::string hostText() override { return "127.0.0.1"; }
    std::string msecText() override { return "0"; }
    std::string degreeText() override { return "1"; }
    bool timeChecked() override { return false; }
    std::string timeText() override { return "1"; }
    bool soundChecked() override { return false; }
    std::string soundText() override { return "not available"; }
};

struct Tree : MonitorTree {
    std::mutex m;
    std::vector<TreeNode> nodes{{"IP", 0, 0}};
    int nodeCount() override { std::lock_guard l(m); return static_cast<int>(nodes.size()); }
    std::optional<TreeNode> node(int p) override {
        std::lock_guard l(m);
        if (p < 0 || p >= static_cast<int>(nodes.size())) return std::nullopt;
        return nodes[p];
    }
    std::optional<std::string> modeText(int) override { return std::nullopt; }
    void setIcon(Epoch, int p, int icon) override { std::lock_guard l(m); nodes[p].icon = icon; }
};

struct Sink : MonitorSink {
    std::atomic<long> rows{0};
    void clearRows(Epoch) override {}
    void addRow(Epoch, const MonitorRow&) override { ++rows; }
    void setSystemLabel(Epoch, const std::string&) override {}
    void insertTimeOutLine(Epoch, const std::string&, bool) override {}
    void setAnimation(Epoch, bool) override {}
    void setDeleteEnabled(Epoch, bool) override {}
};

struct Silent : Tone {
    void beep() override {}
};

template <class F> double micros(F f) {
    auto t0 = Steady::now();
    f();
    return std::chrono::duration<double, std::micro>(Steady::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    RecordingPrompter prompter;
    MonitorTiming timing;
    timing.startDelay = std::chrono::milliseconds(0);
    timing.positionPause = std::chrono::milliseconds(0);
    MonitorServices s{options, tree, sink, gate, RealClock::instance(), tone, ActivityLog(dir / "ping.log"),
                      prompter, nullptr, nullptr, nullptr, timing};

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
