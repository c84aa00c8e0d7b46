// The monitor's check rate while one host's alert mail goes to a server that
// takes the connection and never answers, and its webhook to one that never
// answers either, against the same run without
// alerts, measured in alternating rounds of the same process: 20 hosts whose
// port answers and one whose port is closed and alerts at every failure,
// 5 ms after each check. Prints checks per second and the ratio.
// Run: alert_delivery_bench [ROUNDS] [SECONDS]   (default 7 rounds of 3 s)
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "monitor/alert_channels.h"
#include "monitor/monitor_control.h"
#include "monitor/smtp_alert_mailer.h"
#include "platform/settings_store.h"
#include "support/monitor_doubles.h"
#include "support/test_doubles.h"

using namespace corvane;
using namespace corvane::bench;

namespace {

int listenOn(const char* address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_aton(address, &a.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 64);
    return fd;
}

int portOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

struct ModeTree : Tree {
    std::vector<std::string> modes; // per node; empty: none
    std::optional<std::string> modeText(int p) override {
        std::lock_guard l(m);
        if (p < static_cast<int>(modes.size()) && !modes[p].empty()) return modes[p];
        return std::nullopt;
    }
    void add(const std::string& host, const std::string& mode) {
        nodes.push_back({host, 1, 0});
        modes.resize(nodes.size());
        modes.back() = mode;
    }
};

// A pause of 5 ms after each check: the pace of a real run, shortened,
// and no flood of connections that would wear out the loopback's ports.
struct PacedOptions : Options {
    std::string msecText() override { return "5"; }
};

struct Counter : Sink {
    std::atomic<long> checks{0};
    void checkDone(Epoch, const CheckResult&) override { ++checks; }
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    ::setenv("CORVANE_NO_SECRET_SERVICE", "1", 1);
    const auto dir = std::filesystem::temp_directory_path() / ("alert-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    const int open = listenOn("127.0.0.1"), silent = listenOn("127.0.0.1"), silentHook = listenOn("127.0.0.1"),
              closed = listenOn("127.0.0.9");
    const int closedPort = portOf(closed);
    ::close(closed); // nothing listens there now
    std::jthread acceptor([open](std::stop_token stop) {
        while (!stop.stop_requested()) {
            pollfd p{open, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                const int peer = ::accept(open, nullptr, nullptr);
                if (peer >= 0) ::close(peer);
            }
        }
    });

    auto run = [&](bool alert) {
        SettingsStore settings(dir / (alert ? "with.db" : "without.db"));
        ModeTree tree;
        for (int i = 0; i < 20; ++i) tree.add("127.0.0.1", "S:" + std::to_string(portOf(open)));
        tree.add("127.0.0.9", "S:" + std::to_string(closedPort));
        if (alert)
            settings.writeValues(hostAlertKey("127.0.0.9"),
                                 {{"Failure_1", "1"}, {"SmtpHost_1", "127.0.0.1"},
                                  {"SmtpPort_1", std::to_string(portOf(silent))}, {"UserID_1", "w@corvane.test"},
                                  {"SendTo_1", "o@corvane.test"}, {"Password_1", ""}, {"Subject_1", "down"},
                                  {"Message_1", "m"}});
        if (alert) {
            HostChannels hook;
            hook.webhook = "http://127.0.0.1:" + std::to_string(portOf(silentHook)) + "/";
            saveChannels(settings, "127.0.0.9", hook);
        }
        PacedOptions options;
        RunGate gate;
        Silent tone;
        SmtpAlertMailer mailer;
        Counter counter; // the sink, counting the published checks
        MonitorTiming timing;
        timing.startDelay = std::chrono::milliseconds(0);
        timing.positionPause = std::chrono::milliseconds(0);
        MonitorServices s{options, tree, counter, gate, RealClock::instance(), tone, ActivityLog(dir / "ping.log"),
                          &settings, &mailer, vaultPasswords(settings), timing};
        MonitorControl control(s);
        control.startPingAll();
        while (counter.checks == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const long before = counter.checks;
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const long done = counter.checks - before;
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        control.stopAll();
        return done / took;
    };

    std::vector<double> without, with, ratio;
    for (int r = 0; r < rounds; ++r) {
        without.push_back(run(false));
        with.push_back(run(true));
        ratio.push_back(with.back() / without.back());
        std::printf("round %d: without alerts %.0f checks/s, with a silent mail server and webhook %.0f checks/s (%.3f)\n", r + 1,
                    without.back(), with.back(), ratio.back());
    }
    std::printf("median: without %.0f checks/s, with %.0f checks/s, ratio %.3f\n", median(without), median(with),
                median(ratio));
    std::filesystem::remove_all(dir);
    ::close(open);
    ::close(silent);
    ::close(silentHook);
    return 0;
}
