// ping: the single-host ping in the terminal, one line per echo as the
// monitor list shows it, the system family guess, and ping.log lines.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "cli_command.h"
#include "signal_stop.h"
#include "monitor/monitor_control.h"
#include "monitor/ping_th.h"
#include "platform/clock.h"
#include "platform/prompter.h"

namespace corvane::cli {
namespace {

// The Ping page's options with the form's defaults; no pause after the last echo.
class TerminalOptions : public MonitorOptions {
public:
    TerminalOptions(std::string host, long msec) : host_(std::move(host)), msec_(std::to_string(msec)) {}
    bool last = false;
    std::string hostText() override { return host_; }
    std::string msecText() override { return last ? "0" : msec_; }
    std::string degreeText() override { return "1"; }
    bool timeChecked() override { return false; }
    std::string timeText() override { return "1"; }
    bool soundChecked() override { return false; }
    std::string soundText() override { return "not available"; }

private:
    std::string host_, msec_;
};

class NoTree : public MonitorTree {
public:
    int nodeCount() override { return 1; }
    std::optional<TreeNode> node(int p) override {
        return p == 0 ? std::optional<TreeNode>(TreeNode{"IP", 0, 0}) : std::nullopt;
    }
    std::optional<std::string> modeText(int) override { return std::nullopt; }
    void setIcon(Epoch, int, int) override {}
};

// Rows as the list shows them; "+" marks the reply image, "-" the failure one.
class TerminalSink : public MonitorSink {
public:
    int replies = 0;
    void clearRows(Epoch) override {
        std::printf("  %-16s %-14s %-8s %-5s %-10s %s\n", "IP Address", "Reserved", "RRT", "TTL", "Time", "Date");
    }
    void addRow(Epoch, const MonitorRow& r) override {
        if (r.image == 0) ++replies;
        std::printf("%c %-16s %-14s %-8s %-5s %-10s %s\n", r.image == 0 ? '+' : '-', r.caption.c_str(),
                    r.reserved.c_str(), r.rrt.c_str(), r.ttl.c_str(), r.time.c_str(), r.date.c_str());
        std::fflush(stdout);
    }
    void setSystemLabel(Epoch, const std::string& text) override {
        if (text != label_ && !text.empty()) std::printf("  system: %s\n", text.c_str());
        label_ = text;
    }
    void insertTimeOutLine(Epoch, const std::string&, bool) override {}
    void setAnimation(Epoch, bool) override {}
    void setDeleteEnabled(Epoch, bool) override {}

private:
    std::string label_;
};

int runPing(const Args& args) {
    Options opt(args, {"count", "msec"});
    if (opt.positional().size() != 1) throw UsageError("expected one host");
    const long count = opt.number("count", 0, 1, 1000000); // 0: until Ctrl-C
    const long msec = opt.number("msec", 2000, 0, 99999);    // EdtMsec, the form's default

    StderrPrompter prompter;
    const PingStart start = preparePingHost(opt.positional()[0], prompter);
    if (!start.start) {
        if (start.hostBox.empty()) std::fprintf(stderr, "corvane-cli: %s does not resolve\n", opt.positional()[0].c_str());
        return 1;
    }

    TerminalOptions options(start.hostBox, msec);
    NoTree tree;
    TerminalSink sink;
    RunGate gate;
    SoundTone tone;
    MonitorServices services{options, tree, sink, gate, RealClock::instance(), tone, ActivityLog("ping.log"),
                             prompter, nullptr, nullptr, nullptr};
    PingTh ping(services, gate.current());
    SignalStop signals;
    try {
        sink.clearRows(gate.current());
        for (long i = 0; count == 0 || i < count; ++i) {
            options.last = count != 0 && i + 1 == count;
            if (!ping.pingOnce(signals.token())) break;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane-cli: %s\n", e.what());
        return 1;
    }
    return sink.replies > 0 ? 0 : 1;
}

Registration ping({"ping", "HOST [--count N] [--msec MS]",
                   "pings a host every MS ms (2000) until Ctrl-C or N times, appending to ping.log", runPing});

} // namespace
} // namespace corvane::cli
