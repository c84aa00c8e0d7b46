#include "udp_port_scan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/stop_wait.h"
#include "probes/address.h"
#include "probes/tcp_probe.h"
#include "scan/port_list.h"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

enum class Answer { Datagram, Refused, Nothing };

// Sends the probes of one scan, one port at a time. The socket is kept from
// one probe to the next only after a refusal, which is consumed whole; after
// a datagram or a silence it is replaced, so nothing that comes late can be
// taken for the next port's answer.
class UdpProber {
public:
    ~UdpProber() { drop(); }

    int probe(int port, unsigned int address, const std::stop_token& stop, int stopFd, std::chrono::milliseconds wait) {
        // A socket whose own port is the target would receive its own
        // datagram and take it for an answer.
        if (fd_ < 0 || localPort_ == port) {
            if (!renew(port)) return kProbeNoSocket;
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<unsigned short>(port));
        to.sin_addr.s_addr = address;
        if (::sendto(fd_, "", 0, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
            drop();
            return kProbeFailed;
        }
        const Answer answer = await(stop, stopFd, wait);
        if (answer != Answer::Refused) drop();
        return answer == Answer::Datagram ? kProbeOpen : kProbeFailed;
    }

private:
    // A new socket with a port of its own, other than `avoid`. IP_RECVERR
    // has the kernel report a port's refusal to this unconnected socket, so
    // a closed port answers at once.
    bool renew(int avoid) {
        for (int tries = 0; tries < 4; ++tries) {
            int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                noteNoSocket(errno);
                return false;
            }
            int on = 1;
            ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
            sockaddr_in any{};
            any.sin_family = AF_INET;
            sockaddr_in self{};
            socklen_t len = sizeof self;
            if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) != 0 || ntohs(self.sin_port) == avoid) {
                ::close(fd);
                continue;
            }
            drop(); // only now, so the new socket cannot get the old one's port
            fd_ = fd;
            localPort_ = ntohs(self.sin_port);
            return true;
        }
        return false;
    }

    void drop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        localPort_ = -1;
    }

    // One datagram or the refusal, without waiting; nullopt when neither is in.
    std::optional<Answer> take() {
        char byte;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // Any datagram from any sender; a longer one is cut to one byte, but it came back.
        if (::recvfrom(fd_, &byte, 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len) >= 0)
            return Answer::Datagram;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return std::nullopt;
        // The refusal also sits in the error queue; empty it, so the socket
        // starts the next probe clean.
        char control[512];
        for (int i = 0; i < 8; ++i) {
            msghdr msg{};
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            if (::recvmsg(fd_, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) break;
        }
        return Answer::Refused;
    }

    Answer await(const std::stop_token& stop, int stopFd, std::chrono::milliseconds wait) {
        // On loopback the answer is usually in before sendto returns.
        if (auto answer = take()) return *answer;
        const auto deadline = Clock::now() + wait;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < 0) left = 0;
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
            // Without a stop descriptor, look at the stop request between short waits.
            const int ms = static_cast<int>(stopFd >= 0 ? left : std::min<long long>(left, 50));
            const int n = ::poll(fds, stopFd >= 0 ? 2 : 1, ms);
            if (n < 0 && errno != EINTR) return Answer::Nothing;
            if (stop.stop_requested()) return Answer::Nothing;
            if (n > 0 && fds[0].revents) {
                if (auto answer = take()) return *answer;
            }
            if (n == 0 && left == 0) return Answer::Nothing;
        }
    }

    int fd_ = -1;
    int localPort_ = -1;
};

} // namespace

int ProbeUdpPort(int port, const std::string& address, std::stop_token stop, std::chrono::milliseconds wait) {
    // The socket comes first: a failure there wins over a bad address.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        noteNoSocket(errno);
        return kProbeNoSocket;
    }
    ::close(fd);
    unsigned int addr = 0;
    if (!parseDotted(trimBlanks(address), addr)) return kProbeBadAddress;
    if (stop.stop_requested()) return kProbeFailed;
    StopEvent wake(stop);
    UdpProber prober;
    return prober.probe(port & 0xffff, addr, stop, wake.fd(), wait);
}

UdpPortScan::UdpPortScan() = default;

UdpPortScan::~UdpPortScan() { stop(); }

bool UdpPortScan::start(const std::string& address, UdpScanOptions options, UdpScanSink& sink, std::uint64_t run) {
    stop();
    unsigned int addr = 0;
    const bool badAddress = !parseDotted(trimBlanks(address), addr);
    std::vector<int> ports = options.ports;
    if (ports.empty()) {
        ports = portRange(options.firstPort, options.lastPort);
    } else {
        std::erase_if(ports, [](int port) { return port < 0 || port > 65535; });
        std::sort(ports.begin(), ports.end());
        ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto finishing = std::make_shared<std::atomic<bool>>(false);
    finished_ = finished;
    finishing_ = finishing;
    thread_ = std::jthread([=, &sink, ports = std::move(ports)](std::stop_token stop) {
        StopEvent wake(stop); // one wake-up descriptor for the whole run
        bool completed = false;
        {
            UdpProber prober;
            for (size_t i = 0; i < ports.size(); ++i) {
                if (stop.stop_requested() || finishing->load()) break;
                const int port = ports[i];
                // Not an address: nothing is sent, as the probe itself would refuse it.
                const int code = badAddress ? kProbeBadAddress
                                            : prober.probe(port, addr, stop, wake.fd(), options.replyWait);
                if (stop.stop_requested()) break; // the probe was abandoned
                sink.udpResult(run, {port, code});
                completed = i + 1 == ports.size();
            }
        }
        if (completed) sink.udpCompleted(run);
        finished->store(true);
        sink.udpFinished(run, !completed || finishing->load());
    });
    return true;
}

void UdpPortScan::finish() {
    if (finishing_) finishing_->store(true);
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
