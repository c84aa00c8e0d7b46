#include "icmp_error_report.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>

#include <cstring>

namespace corvane {

void enableErrorReports(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
}

bool echoErrorReported(int fd, std::uint16_t sequence, std::optional<std::uint16_t> ident) {
    bool ours = false;
    for (int i = 0; i < 64; ++i) { // a bound on the queue's length, not expected to be reached
        // The queued data is the start of the request the report is about:
        // its ICMP header.
        unsigned char data[64];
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
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR) report = true;
        if (!report || static_cast<size_t>(n) < sizeof(icmphdr)) continue;
        icmphdr request;
        std::memcpy(&request, data, sizeof request);
        if (request.type != ICMP_ECHO || ntohs(request.un.echo.sequence) != sequence) continue;
        if (ident && ntohs(request.un.echo.id) != *ident) continue;
        ours = true;
    }
    return ours;
}

} // namespace corvane
