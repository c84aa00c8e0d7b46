#include "kernel_endpoints.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <numeric>
#include <netinet/in.h>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

namespace corvane {

std::uint32_t tcpStateFromLinux(unsigned linuxState) {
    switch (linuxState) {
    case 1: return kTcpEstablished;
    case 2: return kTcpSynSent;
    case 3: return kTcpSynRcvd;
    case 4: return kTcpFinWait1;
    case 5: return kTcpFinWait2;
    case 6: return kTcpTimeWait;
    case 7: return kTcpClosed;
    case 8: return kTcpCloseWait;
    case 9: return kTcpLastAck;
    case 10: return kTcpListening;
    case 11: return kTcpClosing;
    case 12: return kTcpSynRcvd; // a connection request not yet a full socket
    default: return 0;
    }
}

namespace {

// One endpoint as both sources deliver it. The inode tells two sockets on
// the same addresses apart (listeners sharing a port); it is 0 for sockets
// no process holds any more, which the addresses then identify on their own.
struct RawEndpoint {
    unsigned linuxState;
    std::uint32_t localAddress, localPort, remoteAddress, remotePort;
    unsigned long inode = 0;
};

// Both sources walk the kernel's hash table in pieces while it changes, so a
// socket that moves within it (a closing connection turning into its
// time-wait form) can be met twice in one read. A socket is one row.
void dropRepeatedSockets(std::vector<RawEndpoint>& raw) {
    auto key = [&](std::size_t i) {
        const RawEndpoint& e = raw[i];
        return std::make_tuple(e.localAddress, e.localPort, e.remoteAddress, e.remotePort, e.inode);
    };
    std::vector<std::size_t> order(raw.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    // The first sighting of each socket stays, in the order read.
    std::vector<bool> repeated(raw.size(), false);
    for (std::size_t i = 1; i < order.size(); ++i)
        if (key(order[i]) == key(order[i - 1])) repeated[order[i]] = true;
    std::size_t next = 0;
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (!repeated[i]) raw[next++] = raw[i];
    raw.resize(next);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Dumps every IPv4 socket of `protocol` in the states of `stateMask`.
template <typename Add>
int dumpSockDiag(std::uint8_t protocol, std::uint32_t stateMask, Add add) {
    Fd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (fd.get() < 0) return errno;

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.header.nlmsg_seq = 1;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = protocol;
    message.request.idiag_states = stateMask;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd.get(), &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
        return errno;

    // Large enough for one multipart batch of the kernel (it fills up to a page or two).
    std::vector<char> storage(64 * 1024);
    char* buffer = storage.data();
    for (;;) {
        ssize_t got = ::recv(fd.get(), buffer, storage.size(), 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return EIO;
        int length = static_cast<int>(got);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, length); h = NLMSG_NEXT(h, length)) {
            if (h->nlmsg_type == NLMSG_DONE) return 0;
            if (h->nlmsg_type == NLMSG_ERROR) {
                const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
                return e->error ? -e->error : EIO;
            }
            if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY) continue;
            const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
            if (m->idiag_family != AF_INET) continue;
            add(RawEndpoint{m->idiag_state, m->id.idiag_src[0], m->id.idiag_sport, m->id.idiag_dst[0],
                            m->id.idiag_dport, m->idiag_inode});
        }
    }
}

// /proc/net/tcp and /proc/net/udp: "sl local rem st ...", addresses as the
// 32-bit value in memory order printed in hex, ports as numbers in hex.
template <typename Add>
int readProcNetFile(std::FILE* file, Add add) {
    char line[512];
    bool header = true;
    while (std::fgets(line, sizeof line, file)) {
        if (header) {
            header = false;
            continue;
        }
        unsigned local = 0, localPort = 0, remote = 0, remotePort = 0, state = 0;
        unsigned long inode = 0; // after the queues, timer, retransmits, uid and time-out
        if (std::sscanf(line, " %*d: %8X:%4X %8X:%4X %2X %*x:%*x %*x:%*x %*x %*u %*d %lu", &local, &localPort,
                        &remote, &remotePort, &state, &inode) < 5)
            continue;
        add(RawEndpoint{state, local, htons(static_cast<std::uint16_t>(localPort)), remote,
                        htons(static_cast<std::uint16_t>(remotePort)), inode});
    }
    return std::ferror(file) ? EIO : 0;
}

template <typename Add>
int readProcNet(const char* path, Add add) {
    std::FILE* file = std::fopen(path, "re");
    if (!file) return errno;
    const int error = readProcNetFile(file, add);
    std::fclose(file);
    return error;
}

int readEndpoints(std::uint8_t protocol, EndpointSource source, std::vector<RawEndpoint>& out) {
    auto add = [&](const RawEndpoint& e) { out.push_back(e); };
    // Every TCP state from ESTABLISHED (1) to NEW_SYN_RECV (12); UDP sockets
    // show as ESTABLISHED (connected) or CLOSE.
    const std::uint32_t states = 0x1ffe;
    const char* path = protocol == IPPROTO_TCP ? "/proc/net/tcp" : "/proc/net/udp";
    int error = source == EndpointSource::ProcNet ? readProcNet(path, add) : dumpSockDiag(protocol, states, add);
    if (error != 0 && source == EndpointSource::Automatic) {
        // No diagnostics module for this protocol: the text table says the same.
        out.clear();
        error = readProcNet(path, add);
    }
    if (error != 0) out.clear();
    dropRepeatedSockets(out);
    return error;
}

} // namespace

int readTcpEndpoints(std::vector<TcpEndpointRow>& rows, EndpointSource source) {
    std::vector<RawEndpoint> raw;
    const int error = readEndpoints(IPPROTO_TCP, source, raw);
    rows.clear();
    rows.reserve(raw.size());
    for (const RawEndpoint& e : raw)
        rows.push_back({tcpStateFromLinux(e.linuxState), e.localAddress, e.localPort, e.remoteAddress, e.remotePort});
    return error;
}

int readProcNetTable(std::FILE* file, std::vector<TcpEndpointRow>& rows) {
    std::vector<RawEndpoint> raw;
    const int error = readProcNetFile(file, [&](const RawEndpoint& e) { raw.push_back(e); });
    if (error != 0) raw.clear();
    dropRepeatedSockets(raw);
    rows.clear();
    for (const RawEndpoint& e : raw)
        rows.push_back({tcpStateFromLinux(e.linuxState), e.localAddress, e.localPort, e.remoteAddress, e.remotePort});
    return error;
}

int readUdpEndpoints(std::vector<UdpEndpointRow>& rows, EndpointSource source) {
    std::vector<RawEndpoint> raw;
    const int error = readEndpoints(IPPROTO_UDP, source, raw);
    rows.clear();
    rows.reserve(raw.size());
    for (const RawEndpoint& e : raw) rows.push_back({e.localAddress, e.localPort});
    return error;
}

void sortEndpoints(std::vector<TcpEndpointRow>& rows) {
    auto key = [](const TcpEndpointRow& r) {
        return std::make_tuple(ntohl(r.localAddress), ntohs(static_cast<std::uint16_t>(r.localPort)),
                               ntohl(r.remoteAddress), ntohs(static_cast<std::uint16_t>(r.remotePort)));
    };
    std::stable_sort(rows.begin(), rows.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
}

void sortEndpoints(std::vector<UdpEndpointRow>& rows) {
    auto key = [](const UdpEndpointRow& r) {
        return std::make_tuple(ntohl(r.localAddress), ntohs(static_cast<std::uint16_t>(r.localPort)));
    };
    std::stable_sort(rows.begin(), rows.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
}

} // namespace corvane
