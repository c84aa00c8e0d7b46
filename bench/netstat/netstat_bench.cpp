// How long reading the TCP table takes with N open IPv4 loopback
// connections and M more over IPv6 loopback (2 N + 1 + 2 M + 1 endpoints),
// against `ss -tan` reading the same table. The accepting side lives in a
// child process so each process stays under the usual descriptor limit.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "netstat/endpoint_tables.h"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kAddress = "127.44.0.1";
constexpr int kRounds = 7;

// A listener on `address` (IPv4 or IPv6), its bound address in `at`.
int listenOn(int family, const char* address, sockaddr_storage& at, socklen_t& len) {
    int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    at = {};
    if (family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&at);
        in->sin_family = AF_INET;
        in->sin_addr.s_addr = inet_addr(address);
        len = sizeof *in;
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&at);
        in6->sin6_family = AF_INET6;
        inet_pton(AF_INET6, address, &in6->sin6_addr);
        len = sizeof *in6;
    }
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), len) != 0 || ::listen(fd, 4096) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len) != 0) {
        std::perror(address);
        return -1;
    }
    return fd;
}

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
    const long n6 = argc > 2 ? std::atol(argv[2]) : n / 2;
    raiseDescriptorLimit(n + n6 + 64);
    // Every client end stays open in this process while the tables are read.
    if (rlimit l{}; ::getrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur < static_cast<rlim_t>(n + n6 + 64)) {
        std::fprintf(stderr, "%ld connections need more descriptors than the limit of %ld\n", n + n6,
                     static_cast<long>(l.rlim_cur));
        return 1;
    }

    sockaddr_storage at{}, at6{};
    socklen_t len = 0, len6 = 0;
    const int listener = listenOn(AF_INET, kAddress, at, len);
    const int listener6 = listenOn(AF_INET6, "::1", at6, len6);
    if (listener < 0 || listener6 < 0) return 1;
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) return 1;

    const pid_t child = ::fork();
    if (child == 0) {
        // Accept and hold every connection until the parent is finished.
        ::close(ready[0]);
        ::close(done[1]);
        std::vector<int> held;
        for (auto [fd, count] : {std::pair{listener, n}, std::pair{listener6, n6}})
            for (long i = 0; i < count; ++i) {
                int accepted = ::accept(fd, nullptr, nullptr);
                if (accepted < 0) _exit(1);
                held.push_back(accepted);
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
    for (auto [family, to, toLen, count] : {std::tuple{AF_INET, &at, len, n}, std::tuple{AF_INET6, &at6, len6, n6}})
        for (long i = 0; i < count; ++i) {
            int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(to), toLen) != 0) {
                std::perror("connect");
                break;
            }
            clients.push_back(fd);
        }
    char byte;
    if (::read(ready[0], &byte, 1) != 1) std::fprintf(stderr, "the accepting side gave up\n");
    std::printf("%zu loopback connections open, %ld of them IPv6 (%.0f ms to open)\n", clients.size(), n6,
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());

    StringList la, lp, ra, rp, st;
    size_t ours = 0, ours6 = 0;
    const std::string mine = FormatAddress(inet_addr(kAddress));
    const double diag = medianMs([&] { ReadTcpTable(&la, &lp, &ra, &rp, &st, EndpointSource::SockDiag); });
    // The connecting side's endpoints carry the listener's address as their remote one.
    const std::string port6 = PortText(reinterpret_cast<sockaddr_in6*>(&at6)->sin6_port);
    for (size_t i = 0; i < la.size(); ++i) {
        ours += la[i] == mine || ra[i] == mine;
        ours6 += la[i] == "::1" && (lp[i] == port6 || rp[i] == port6);
    }
    const size_t total = la.size();
    const double proc = medianMs([&] { ReadTcpTable(&la, &lp, &ra, &rp, &st, EndpointSource::ProcNet); });
    size_t ssLines = 0;
    const double ss = medianMs([&] { ssLines = readWithSs(); });

    std::printf("table: %zu rows, %zu to or from %s, %zu to or from [::1]:%s\n", total, ours, kAddress, ours6,
                port6.c_str());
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
    return ours >= static_cast<size_t>(2 * n + 1) && ours6 >= static_cast<size_t>(2 * n6 + 1) ? 0 : 1;
}
