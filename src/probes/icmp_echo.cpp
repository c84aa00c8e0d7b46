#include "icmp_echo.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "icmp_error_report.h"
#include "icmp_packet.h"
#include "net_address.h"
#include "platform/stop_wait.h"

namespace corvane {

namespace {

// Owns one socket descriptor; closes it on every path.
struct Fd {
    int fd = -1;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

std::atomic<uint16_t> nextSequence{1};

// An ICMP datagram socket where the kernel allows it (ping_group_range,
// which governs both families), else a raw socket (root or CAP_NET_RAW).
bool openIcmpSocket(AddressFamily family, Fd& sock, bool& raw) {
    const int domain = family == AddressFamily::IPv6 ? AF_INET6 : AF_INET;
    const int protocol = family == AddressFamily::IPv6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP};
    sock.fd = ::socket(domain, SOCK_DGRAM | SOCK_CLOEXEC, protocol);
    raw = false;
    if (sock.fd < 0) {
        sock.fd = ::socket(domain, SOCK_RAW | SOCK_CLOEXEC, protocol);
        raw = true;
    }
    return sock.fd >= 0;
}

// TTL (hop limit) 255 out; the reply's TTL (hop limit) with every datagram.
void setHopOptions(int fd, AddressFamily family) {
    const int on = 1, hops = 255;
    if (family == AddressFamily::IPv6) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, &on, sizeof on);
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &hops, sizeof hops);
    } else {
        ::setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
        ::setsockopt(fd, IPPROTO_IP, IP_TTL, &hops, sizeof hops);
    }
}

// The TTL or hop limit the kernel attached to a received datagram; -1 for none.
int hopsOf(msghdr& msg) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if ((c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) ||
            (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_HOPLIMIT)) {
            int value = -1;
            std::memcpy(&value, CMSG_DATA(c), sizeof value);
            return value;
        }
    }
    return -1;
}

} // namespace

EchoOutcome icmpPing(const std::string& host, unsigned short timeoutMs, std::string& status,
                     std::string& size, std::string& rtt, std::string& ttl, std::stop_token stop,
                     std::int64_t* rttMicros) {
    const std::optional<NetAddress> target = NetAddress::parse(host);
    // A socket is made first: a failure there wins over a text that is no
    // address, which is then answered after an IPv4 socket, as always.
    const AddressFamily family = target ? target->probeFamily() : AddressFamily::IPv4;
    Fd sock;
    bool raw = false;
    if (!openIcmpSocket(family, sock, raw)) throw IcmpError();
    if (!target) {
        status = kInvalidIpAddress;
        return EchoOutcome::InvalidAddress;
    }

    setHopOptions(sock.fd, family);
    // An unreachable host is reported on the socket (a router's message, or
    // our own neighbour discovery giving up); the wait ends with it.
    enableErrorReports(sock.fd, family);

    const uint16_t sequence = nextSequence.fetch_add(1);
    const uint16_t ident = static_cast<uint16_t>(::getpid() ^ (sequence << 3));
    const std::vector<std::uint8_t> request =
        echoRequest(family, ident, sequence, kEchoPayload, sizeof kEchoPayload - 1);
    socklen_t toLength = 0;
    const sockaddr_storage to = target->toSockaddr(0, toLength);

    using Clock = std::chrono::steady_clock;
    const auto sent = Clock::now();
    const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
    if (::sendto(sock.fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), toLength) < 0) {
        if (stop.stop_requested()) return EchoOutcome::Stopped;
        status = kNoResponse;
        return EchoOutcome::NoResponse;
    }
    const std::optional<std::uint16_t> rawIdent = raw ? std::optional<std::uint16_t>(ident) : std::nullopt;

    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        WaitResult w = waitFd(sock.fd, POLLIN, left, stop);
        if (w == WaitResult::Stopped) return EchoOutcome::Stopped;
        if (w != WaitResult::Ready) {
            status = kNoResponse;
            return EchoOutcome::NoResponse;
        }
        std::uint8_t buf[1500];
        char control[128];
        iovec iov{buf, sizeof buf};
        sockaddr_storage from{};
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = ::recvmsg(sock.fd, &msg, MSG_DONTWAIT);
        const auto received = Clock::now();
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            // A pending error: the report sits in the error queue.
            if (echoErrorReported(sock.fd, sequence, rawIdent, family)) {
                status = kNoResponse;
                return EchoOutcome::NoResponse;
            }
            continue;
        }

        const auto reply = readEchoReply(family, raw, buf, static_cast<size_t>(n), sequence);
        if (!reply) continue;
        // A raw socket hears every echo reply: keep only ours, from the target.
        if (raw && (reply->ident != ident ||
                    !(NetAddress::fromSockaddr(reinterpret_cast<sockaddr*>(&from)) == *target)))
            continue;
        const int hops = hopsOf(msg);
        const int replyTtl = hops >= 0 ? hops : reply->ipv4Ttl;

        // The reply is accepted when its data begins with the request's first byte.
        if (reply->dataLength == 0 || reply->data[0] != static_cast<unsigned char>(kEchoPayload[0]))
            return EchoOutcome::NotAccepted;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(received - sent).count();
        status = host;
        size = std::to_string(reply->dataLength);
        rtt = std::to_string(ms) + "ms";
        if (rttMicros) *rttMicros = std::chrono::duration_cast<std::chrono::microseconds>(received - sent).count();
        ttl = std::to_string(replyTtl < 0 ? 0 : replyTtl);
        return EchoOutcome::Reply;
    }
}

} // namespace corvane
