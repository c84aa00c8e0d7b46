#include "icmp_error_report.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "icmp_packet.h"

namespace corvane {

void enableErrorReports(int fd, AddressFamily family) {
    const int on = 1;
    if (family == AddressFamily::IPv6)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on);
    else
        ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
}

bool echoErrorReported(int fd, std::uint16_t sequence, std::optional<std::uint16_t> ident, AddressFamily family) {
    const int level = family == AddressFamily::IPv6 ? IPPROTO_IPV6 : IPPROTO_IP;
    const int type = family == AddressFamily::IPv6 ? IPV6_RECVERR : IP_RECVERR;
    bool ours = false;
    for (int i = 0; i < 64; ++i) { // a bound on the queue's length, not expected to be reached
        // The queued data is the start of the request the report is about:
        // its ICMP header (type, code, checksum, identifier, sequence).
        std::uint8_t data[64];
        char control[512];
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (n < 0) break;
        bool report = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == level && c->cmsg_type == type) report = true;
        if (!report || n < 8) continue;
        if (data[0] != echoRequestType(family) || ((data[6] << 8) | data[7]) != sequence) continue;
        if (ident && ((data[4] << 8) | data[5]) != *ident) continue;
        ours = true;
    }
    return ours;
}

} // namespace corvane
