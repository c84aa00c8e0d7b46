#pragma once
// Stand-ins the monitor benchmarks run the real monitor engine against:
// fixed options (loopback, no pauses, no sound), a tree that only keeps its
// icons, a sink that only counts rows, and no tone.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "monitor/monitor_control.h"

namespace corvane::bench {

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
    void insertTimeOutLine(Epoch, const std::string&, const std::string&, bool) override {}
    void setAnimation(Epoch, bool) override {}
    void setDeleteEnabled(Epoch, bool) override {}
};

struct Silent : Tone {
    void beep() override {}
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace corvane::bench
