// ping: the single-host ping in the terminal, one line per echo as the
// monitor list shows it, the system family guess, and ping.log lines.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "cli_command.h"
#include "platform/terminal_text.h"
#include "signal_stop.h"
#include "coordinator/coordinator.h"
#include "platform/clock.h"

namespace corvane::cli {
namespace {

// Rows as the list shows them; "+" marks the reply image, "-" the failure one.
class TerminalRows {
public:
    int replies = 0;
    void apply(const std::vector<Report>& reports) {
        for (const Report& r : reports) {
            if (std::holds_alternative<event::RowsCleared>(r.event)) {
                std::printf("  %-16s %-14s %-8s %-5s %-10s %s\n", "IP Address", "Reserved", "RRT", "TTL", "Time", "Date");
            } else if (auto* added = std::get_if<event::RowAdded>(&r.event)) {
                const MonitorRow& row = added->row;
                if (row.image == 0) ++replies;
                std::printf("%c %-16s %-14s %-8s %-5s %-10s %s\n", row.image == 0 ? '+' : '-', terminalText(row.caption, true).c_str(),
                            row.reserved.c_str(), row.rrt.c_str(), row.ttl.c_str(), row.time.c_str(), row.date.c_str());
                std::fflush(stdout);
            } else if (auto* label = std::get_if<event::SystemLabel>(&r.event)) {
                if (label->text != label_ && !label->text.empty()) std::printf("  system: %s\n", label->text.c_str());
                label_ = label->text;
            }
        }
    }

private:
    std::string label_;
};

int runPing(const Args& args) {
    Options opt(args, {"count", "msec"});
    if (opt.positional().size() != 1) throw UsageError("expected one host");
    const long count = opt.number("count", 0, 1, 1000000); // 0: until Ctrl-C
    const long msec = opt.number("msec", 2000, 0, 99999);    // EdtMsec, the form's default

    const PingStart start = preparePingHost(opt.positional()[0]);
    if (start.fault == HostTextFault::IpError) std::fprintf(stderr, "%s\n", kIpErrorMessage);
    if (!start.start) {
        if (start.hostBox.empty()) std::fprintf(stderr, "corvane-cli: %s does not resolve\n", terminalText(opt.positional()[0], true).c_str());
        return 1;
    }

    SoundTone tone;
    Coordinator jobs(CoordinatorServices{RealClock::instance(), tone, ActivityLog("ping.log"), nullptr,
                                         nullptr, nullptr});
    PingOptions options;
    options.msec = std::to_string(msec);
    jobs.setPingOptions(options);
    TerminalRows rows;
    // Reports are printed on this thread, as the ping makes them.
    jobs.outlet().attach([&rows](const std::vector<Report>& reports) { rows.apply(reports); }, [] {});
    SignalStop signals;
    try {
        jobs.pingHere(start.hostBox, count, signals.token());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane-cli: %s\n", e.what());
        return 1;
    }
    return rows.replies > 0 ? 0 : 1;
}

Registration ping({"ping", "HOST [--count N] [--msec MS] [-4|-6]",
                   "pings a host every MS ms (2000) until Ctrl-C or N times, appending to ping.log", runPing, true});

} // namespace
} // namespace corvane::cli
