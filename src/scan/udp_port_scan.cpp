#include "udp_port_scan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/stop_wait.h"
#include "probes/address.h"
#include "probes/tcp_probe.h"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

// Opens the probe's socket. IP_RECVERR makes the kernel report a port's
// refusal to this unconnected socket, so a closed port answers at once.
int openProbeSocket() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    return fd;
}

unsigned short localPort(int fd) {
    sockaddr_in self{};
    socklen_t len = sizeof self;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) != 0) return 0;
    return ntohs(self.sin_port);
}

// Waits for the datagram or the refusal; `stopFd` (or -1) wakes it on a stop.
int awaitReply(int fd, int stopFd, const std::stop_token& stop, std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0) left = 0;
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int nfds = stopFd >= 0 ? 2 : 1;
        const int n = ::poll(fds, nfds, stopFd >= 0 ? static_cast<int>(left) : static_cast<int>(std::min<long long>(left, 50)));
        if (n < 0 && errno != EINTR) return kProbeFailed;
        if (stop.stop_requested()) return kProbeFailed;
        if (n > 0 && fds[0].revents) {
            char byte;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            // A longer reply is cut to one byte; it still came back, so the port is open.
            return ::recvfrom(fd, &byte, 1, 0, reinterpret_cast<sockaddr*>(&from), &len) >= 0 ? kProbeOpen
                                                                                               : kProbeFailed;
        }
        if (n == 0 && left == 0) return kProbeFailed;
    }
}

int probe(int port, const std::string& address, const std::stop_token& stop, int stopFd,
          std::chrono::milliseconds wait) {
    int fd = openProbeSocket();
    if (fd < 0) return kProbeNoSocket;
    unsigned int addr = 0;
    if (!parseDotted(trimBlanks(address), addr)) {
        ::close(fd);
        return kProbeBadAddress;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<unsigned short>(port));
    to.sin_addr.s_addr = addr;
    // If the kernel gave the socket the target's own port, the datagram
    // would come back to the socket itself and look like an answer. Take
    // another socket (another port) instead.
    for (int tries = 0; tries < 4; ++tries) {
        if (::sendto(fd, "", 0, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
            ::close(fd);
            return kProbeFailed;
        }
        if (localPort(fd) != static_cast<unsigned short>(port)) break;
        ::close(fd);
        fd = openProbeSocket();
        if (fd < 0) return kProbeNoSocket;
        if (tries == 3) {
            ::close(fd);
            return kProbeFailed;
        }
    }
    const int code = awaitReply(fd, stopFd, stop, wait);
    ::close(fd);
    return code;
}

} // namespace

int ProbeUdpPort(int port, const std::string& address, std::stop_token stop, std::chrono::milliseconds wait) {
    if (stop.stop_requested()) return kProbeFailed;
    StopEvent wake(stop);
    return probe(port & 0xffff, address, stop, wake.fd(), wait);
}

UdpPortScan::UdpPortScan() = default;

UdpPortScan::~UdpPortScan() { stop(); }

bool UdpPortScan::start(const std::string& address, UdpScanOptions options, UdpScanSink& sink, std::uint64_t run) {
    stop();
    unsigned int addr = 0;
    const std::string dotted = trimBlanks(address);
    if (!parseDotted(dotted, addr)) return false;
    options.firstPort = std::clamp(options.firstPort, 0, 65535);
    options.lastPort = std::clamp(options.lastPort, 0, 65535);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    finished_ = finished;
    thread_ = std::jthread([=, &sink](std::stop_token stop) {
        StopEvent wake(stop); // one wake-up descriptor for the whole run
        bool completed = false;
        for (int port = options.firstPort;; ++port) {
            if (stop.stop_requested()) break;
            const int code = probe(port, dotted, stop, wake.fd(), options.replyWait);
            if (stop.stop_requested()) break; // the probe was abandoned
            sink.udpResult(run, {port, code});
            if (port == options.lastPort) {
                completed = true;
                break;
            }
        }
        if (completed) sink.udpCompleted(run);
        finished->store(true);
        sink.udpFinished(run, !completed);
    });
    return true;
}

void UdpPortScan::stop() {
    thread_.request_stop();
    wait();
}

void UdpPortScan::wait() {
    if (thread_.joinable()) thread_.join();
}

bool UdpPortScan::running() const { return finished_ && !finished_->load(); }

} // namespace corvane
