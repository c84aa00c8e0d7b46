// Scans all 65,536 TCP ports and all 65,536 UDP ports of 127.0.0.1 with our
// engines (in process and through corvane-cli) and with nmap, in the same
// run, and prints each time and the ratio to nmap's (median of the rounds).
//
//   nmap -sT -p0-65535 -n -Pn 127.0.0.1   (TCP connect scan)
//   nmap -sU -p0-65535 -n -Pn 127.0.0.1   (UDP scan; needs root)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_timing.h"
#include "engine_timing.h"
#include "scan/tcp_port_scan.h"
#include "scan/udp_port_scan.h"

namespace {

using namespace corvane::bench;

using corvane::PortResult;

double engineUdp() {
    CountingSink sink;
    corvane::UdpPortScan scan;
    const auto start = Clock::now();
    scan.start("127.0.0.1", {}, sink);
    sink.wait();
    scan.wait();
    const double t = seconds(start);
    if (sink.results != 65536) std::fprintf(stderr, "engine udp: %zu results\n", sink.results);
    return t;
}

struct Row {
    const char* what;
    std::vector<double> times;
};

void report(const char* title, std::vector<Row>& rows, double limit) {
    const double peer = median(rows.back().times);
    std::printf("\n%s (median of %zu rounds)\n", title, rows.back().times.size());
    for (Row& row : rows) {
        const double t = median(row.times);
        const auto [lo, hi] = std::minmax_element(row.times.begin(), row.times.end());
        std::printf("  %-40s %6.3f s (%.3f to %.3f)", row.what, t, *lo, *hi);
        if (&row != &rows.back() && peer > 0 && t > 0) std::printf("   ratio to nmap %.2f", t / peer);
        std::printf("\n");
    }
    if (limit > 0) std::printf("  goal: corvane-cli at most %.2f of nmap\n", limit);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    bool tcp = true, udp = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--tcp-only")) udp = false;
        else if (!std::strcmp(argv[i], "--udp-only")) tcp = false;
        else {
            std::fprintf(stderr, "usage: port_scan_bench [--rounds N] [--tcp-only | --udp-only]\n");
            return 2;
        }
    }
    const std::string cli = CORVANE_CLI_PATH;
    std::printf("full-range scans of 127.0.0.1, %u cores\n", std::thread::hardware_concurrency());
    if (tcp) {
        std::vector<Row> rows{{"engine in process (TcpPortScan)", {}},
                              {"corvane-cli scan 127.0.0.1 --tcp", {}},
                              {"nmap -sT -p0-65535 -n -Pn 127.0.0.1", {}}};
        for (int r = 0; r < rounds; ++r) {
            rows[0].times.push_back(engineTcp());
            rows[1].times.push_back(timed({cli, "scan", "127.0.0.1", "--tcp"}));
            rows[2].times.push_back(timed({"nmap", "-sT", "-p0-65535", "-n", "-Pn", "127.0.0.1"}));
        }
        report("TCP, 65,536 ports", rows, 0.3);
    }
    if (udp) {
        std::vector<Row> rows{{"engine in process (UdpPortScan)", {}},
                              {"corvane-cli scan 127.0.0.1 --udp", {}},
                              {"nmap -sU -p0-65535 -n -Pn 127.0.0.1", {}}};
        for (int r = 0; r < rounds; ++r) {
            rows[0].times.push_back(engineUdp());
            rows[1].times.push_back(timed({cli, "scan", "127.0.0.1", "--udp"}));
            if (::geteuid() == 0) rows[2].times.push_back(timed({"nmap", "-sU", "-p0-65535", "-n", "-Pn", "127.0.0.1"}));
        }
        if (::geteuid() != 0) std::printf("\n(nmap -sU needs root; not measured)\n");
        report("UDP, 65,536 ports", rows, 1.0);
    }
    return 0;
}
