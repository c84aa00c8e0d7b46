// How long reading the TCP table takes with N open loopback connections
// (2 N + 1 endpoints), against `ss -tan` reading the same table.
// The accepting side lives in a child process so each process stays under
// the usual descriptor limit.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "netstat/endpoint_tables.h"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kAddress = "127.44.0.1";
constexpr int kRounds = 7;

void raiseDescriptorLimit(long wanted) {
    rlimit l{};
    ::getrlimit(RLIMIT_NOFILE, &l);
    if (l.rlim_cur < static_cast<rlim_t>(wanted)) {
        l.rlim_cur = std::min<rlim_t>(l.rlim_max, wanted);
        ::setrlimit(RLIMIT_NOFILE, &l);
    }
}

template <typename F>
double medianMs(F f) {
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        auto t0 = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

size_t readWithSs() {
    std::FILE* pipe = ::popen("ss -tan", "r");
    if (!pipe) return 0;
    size_t lines = 0;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) ++lines;
    ::pclose(pipe);
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 10000;
    raiseDescriptorLimit(n + 64);

    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = inet_addr(kAddress);
    socklen_t len = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 4096) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len) != 0) {
        std::perror("listener");
        return 1;
    }
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) return 1;

    const pid_t child = ::fork();
    if (child == 0) {
        // Accept and hold every connection until the parent is finished.
        ::close(ready[0]);
        ::close(done[1]);
        std::vector<int> held;
        for (long i = 0; i < n; ++i) {
            int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) _exit(1);
            held.push_back(fd);
        }
        char byte = 1;
        [[maybe_unused]] auto w = ::write(ready[1], &byte, 1);
        [[maybe_unused]] auto r = ::read(done[0], &byte, 1);
        _exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);

    std::vector<int> clients;
    auto t0 = Clock::now();
    for (long i = 0; i < n; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            std::perror("connect");
            break;
        }
        clients.push_back(fd);
    }
    char byte;
    if (::read(ready[0], &byte, 1) != 1) std::fprintf(stderr, "the accepting side gave up\n");
    std::printf("%zu loopback connections open (%.0f ms to open)\n", clients.size(),
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());

    StringList la, lp, ra, rp, st;
    size_t ours = 0;
    const std::string mine = FormatAddress(inet_addr(kAddress));
    const double diag = medianMs([&] { ReadTcpTable(&la, &lp, &ra, &rp, &st, EndpointSource::SockDiag); });
    // The connecting side's endpoints carry the listener's address as their remote one.
    for (size_t i = 0; i < la.size(); ++i) ours += la[i] == mine || ra[i] == mine;
    const size_t total = la.size();
    const double proc = medianMs([&] { ReadTcpTable(&la, &lp, &ra, &rp, &st, EndpointSource::ProcNet); });
    size_t ssLines = 0;
    const double ss = medianMs([&] { ssLines = readWithSs(); });

    std::printf("table: %zu rows, %zu to or from %s\n", total, ours, kAddress);
    std::printf("ReadTcpTable (sock_diag) median %8.2f ms\n", diag);
    std::printf("ReadTcpTable (/proc)     median %8.2f ms\n", proc);
    std::printf("ss -tan (%zu lines)    median %8.2f ms\n", ssLines, ss);
    std::printf("ratio ReadTcpTable sock_diag / ss: %.2f, /proc / ss: %.2f\n", diag / ss, proc / ss);

    // Reset rather than close, so no time_wait endpoints are left behind.
    linger reset{1, 0};
    for (int fd : clients) {
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
    }
    ::close(done[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return ours >= static_cast<size_t>(2 * n + 1) ? 0 : 1;
}
