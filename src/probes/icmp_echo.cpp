#include "icmp_echo.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "address.h"
#include "icmp_error_report.h"
#include "platform/stop_wait.h"

namespace corvane {

namespace {

// Owns one socket descriptor; closes it on every path.
struct Fd {
    int fd = -1;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

uint16_t checksum(const unsigned char* data, size_t len) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2) sum += (data[i] << 8) | data[i + 1];
    if (len & 1) sum += data[len - 1] << 8;
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return htons(static_cast<uint16_t>(~sum));
}

std::atomic<uint16_t> nextSequence{1};

// An ICMP datagram socket where the kernel allows it (ping_group_range),
// else a raw socket (root or CAP_NET_RAW).
bool openIcmpSocket(Fd& sock, bool& raw) {
    sock.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = false;
    if (sock.fd < 0) {
        sock.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = true;
    }
    return sock.fd >= 0;
}

} // namespace

EchoOutcome icmpPing(const std::string& host, unsigned short timeoutMs, std::string& status,
                     std::string& size, std::string& rtt, std::string& ttl, std::stop_token stop,
                     std::int64_t* rttMicros) {
    Fd sock;
    bool raw = false;
    if (!openIcmpSocket(sock, raw)) throw IcmpError();

    unsigned int address = 0;
    if (!parseDotted(host, address)) {
        status = kInvalidIpAddress;
        return EchoOutcome::InvalidAddress;
    }

    const int on = 1, ttlOut = 255;
    ::setsockopt(sock.fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
    ::setsockopt(sock.fd, IPPROTO_IP, IP_TTL, &ttlOut, sizeof ttlOut);
    // An unreachable host is reported on the socket (a router's message, or
    // our own neighbour discovery giving up); the wait ends with it.
    enableErrorReports(sock.fd);

    const uint16_t sequence = nextSequence.fetch_add(1);
    const uint16_t ident = static_cast<uint16_t>(::getpid() ^ (sequence << 3));
    constexpr size_t payloadLen = sizeof kEchoPayload - 1;
    unsigned char request[sizeof(icmphdr) + payloadLen];
    auto* hdr = reinterpret_cast<icmphdr*>(request);
    std::memset(hdr, 0, sizeof *hdr);
    hdr->type = ICMP_ECHO;
    hdr->un.echo.id = htons(ident);
    hdr->un.echo.sequence = htons(sequence);
    std::memcpy(request + sizeof(icmphdr), kEchoPayload, payloadLen);
    hdr->checksum = checksum(request, sizeof request);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;

    using Clock = std::chrono::steady_clock;
    const auto sent = Clock::now();
    const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
    if (::sendto(sock.fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
        if (stop.stop_requested()) return EchoOutcome::Stopped;
        status = kNoResponse;
        return EchoOutcome::NoResponse;
    }

    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        WaitResult w = waitFd(sock.fd, POLLIN, left, stop);
        if (w == WaitResult::Stopped) return EchoOutcome::Stopped;
        if (w != WaitResult::Ready) {
            status = kNoResponse;
            return EchoOutcome::NoResponse;
        }
        unsigned char buf[1500];
        char control[128];
        iovec iov{buf, sizeof buf};
        sockaddr_in from{};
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
            if (echoErrorReported(sock.fd, sequence, raw ? std::optional<uint16_t>(ident) : std::nullopt)) {
                status = kNoResponse;
                return EchoOutcome::NoResponse;
            }
            continue;
        }

        const unsigned char* icmp = buf;
        size_t icmpLen = static_cast<size_t>(n);
        int replyTtl = -1;
        if (raw) {
            // A raw socket hands over the IP header too, and every ICMP packet.
            if (icmpLen < sizeof(iphdr)) continue;
            const auto* ip = reinterpret_cast<const iphdr*>(buf);
            size_t ihl = ip->ihl * 4u;
            if (icmpLen < ihl) continue;
            replyTtl = ip->ttl;
            icmp += ihl;
            icmpLen -= ihl;
        }
        if (icmpLen < sizeof(icmphdr)) continue;
        const auto* reply = reinterpret_cast<const icmphdr*>(icmp);
        if (reply->type != ICMP_ECHOREPLY || ntohs(reply->un.echo.sequence) != sequence) continue;
        if (raw && (ntohs(reply->un.echo.id) != ident || from.sin_addr.s_addr != address)) continue;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)
                replyTtl = *reinterpret_cast<int*>(CMSG_DATA(c));

        const unsigned char* data = icmp + sizeof(icmphdr);
        const size_t dataLen = icmpLen - sizeof(icmphdr);
        // The reply is accepted when its data begins with the request's first byte.
        if (dataLen == 0 || data[0] != static_cast<unsigned char>(kEchoPayload[0]))
            return EchoOutcome::NotAccepted;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(received - sent).count();
        status = host;
        size = std::to_string(dataLen);
        rtt = std::to_string(ms) + "ms";
        if (rttMicros) *rttMicros = std::chrono::duration_cast<std::chrono::microseconds>(received - sent).count();
        ttl = std::to_string(replyTtl < 0 ? 0 : replyTtl);
        return EchoOutcome::Reply;
    }
}

} // namespace corvane
