// A wire with delay and loss between two network namespaces: it opens a TAP
// device in each and carries every Ethernet frame from one to the other
// after a fixed one-way delay, dropping each frame with the given
// probability. The kernel here has no netem, so the scan benchmarks bring
// their own. Frames keep their order in each direction.
//
//   delay_forwarder NETNS_A TAP_A NETNS_B TAP_B ONE_WAY_DELAY_MS LOSS [SEED]
//
// NETNS_A/B are namespace files (/run/netns/NAME). The devices live as long
// as this program: stop it (SIGTERM) and they are gone. It prints "ready"
// once both devices exist.
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopping = 0;

int openTap(const char* netnsPath, const char* name) {
    const int ns = ::open(netnsPath, O_RDONLY | O_CLOEXEC);
    if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) {
        std::perror(netnsPath);
        return -1;
    }
    ::close(ns);
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror("/dev/net/tun");
        return -1;
    }
    ifreq ifr{};
    ifr.ifr_flags = IFF_TAP | IFF_NO_PI;
    std::strncpy(ifr.ifr_name, name, IFNAMSIZ - 1);
    if (::ioctl(fd, TUNSETIFF, &ifr) != 0) {
        std::perror("TUNSETIFF");
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

struct Frame {
    Clock::time_point due;
    std::vector<unsigned char> bytes;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: delay_forwarder NETNS_A TAP_A NETNS_B TAP_B ONE_WAY_DELAY_MS LOSS [SEED]\n");
        return 2;
    }
    const int fd[2] = {openTap(argv[1], argv[2]), openTap(argv[3], argv[4])};
    if (fd[0] < 0 || fd[1] < 0) return 1;
    const auto delay = std::chrono::microseconds(static_cast<long long>(std::atof(argv[5]) * 1000));
    const double loss = std::atof(argv[6]);
    std::mt19937_64 random(argc > 7 ? std::strtoull(argv[7], nullptr, 10) : 1);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);

    struct sigaction sa{};
    sa.sa_handler = [](int) { stopping = 1; };
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);

    std::deque<Frame> queue[2]; // queue[i]: frames read from fd[i], bound for the other side
    std::vector<unsigned char> buffer(65536);
    unsigned long long carried = 0, dropped = 0;
    while (!stopping) {
        int timeout = -1;
        const auto now = Clock::now();
        for (auto& q : queue)
            if (!q.empty()) {
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(q.front().due - now).count();
                const int ms = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        pollfd p[2] = {{fd[0], POLLIN, 0}, {fd[1], POLLIN, 0}};
        if (::poll(p, 2, timeout) < 0 && errno != EINTR) break;
        const auto arrived = Clock::now();
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & POLLIN)) continue;
            for (int burst = 0; burst < 256; ++burst) {
                const ssize_t n = ::read(fd[i], buffer.data(), buffer.size());
                if (n <= 0) break;
                if (loss > 0 && uniform(random) < loss) {
                    ++dropped;
                    continue;
                }
                queue[i].push_back({arrived + delay, {buffer.begin(), buffer.begin() + n}});
            }
        }
        const auto sendTime = Clock::now();
        for (int i = 0; i < 2; ++i) {
            while (!queue[i].empty() && queue[i].front().due <= sendTime) {
                const Frame& f = queue[i].front();
                // A full device queue on the far side drops the frame, as a wire would.
                [[maybe_unused]] ssize_t w = ::write(fd[1 - i], f.bytes.data(), f.bytes.size());
                ++carried;
                queue[i].pop_front();
            }
        }
    }
    std::fprintf(stderr, "delay_forwarder: %llu frames carried, %llu dropped\n", carried, dropped);
    return 0;
}
