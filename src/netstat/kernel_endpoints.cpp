#include "kernel_endpoints.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <net/if.h>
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
    EndpointAddress localAddress;
    std::uint32_t localPort;
    EndpointAddress remoteAddress;
    std::uint32_t remotePort;
    unsigned long inode = 0;
};

// Both sources walk the kernel's hash table in pieces while it changes, so a
// socket that moves within it (a closing connection turning into its
// time-wait form) can be met twice in one read. A socket is one row.
void dropRepeatedSockets(std::vector<RawEndpoint>& raw) {
    auto key = [&](std::size_t i) {
        const RawEndpoint& e = raw[i];
        return std::tie(e.localAddress, e.localPort, e.remoteAddress, e.remotePort, e.inode);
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

// An IPv6 address of a socket on interface `interfaceIndex`; only a
// link-local one keeps the interface, as its zone.
EndpointAddress ipv6Address(const void* bytes, std::uint32_t interfaceIndex) {
    EndpointAddress a = EndpointAddress::ipv6(bytes, interfaceIndex);
    if (!a.isLinkLocal()) a.interfaceIndex = 0;
    return a;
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

// Dumps every socket of `family` (AF_INET or AF_INET6) and `protocol` in
// the states of `stateMask`.
template <typename Add>
int dumpSockDiag(std::uint8_t family, std::uint8_t protocol, std::uint32_t stateMask, Add add) {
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
    message.request.sdiag_family = family;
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
            if (m->idiag_family != family) continue;
            if (family == AF_INET)
                add(RawEndpoint{m->idiag_state, m->id.idiag_src[0], m->id.idiag_sport, m->id.idiag_dst[0],
                                m->id.idiag_dport, m->idiag_inode});
            else
                add(RawEndpoint{m->idiag_state, ipv6Address(m->id.idiag_src, m->id.idiag_if), m->id.idiag_sport,
                                ipv6Address(m->id.idiag_dst, m->id.idiag_if), m->id.idiag_dport,
                                m->idiag_inode});
        }
    }
}

// An address field of /proc/net/tcp or tcp6: one 32-bit word (IPv4) or four
// (IPv6), each the word in memory printed as a hex number, so on this
// machine's byte order the word's value copied back gives the bytes.
bool parseProcAddress(const char* hex, EndpointAddress& out) {
    const std::size_t digits = std::strlen(hex);
    if (digits != 8 && digits != 32) return false;
    std::uint32_t words[4] = {};
    for (std::size_t w = 0; w < digits / 8; ++w) {
        std::uint32_t value = 0;
        for (std::size_t i = w * 8; i < w * 8 + 8; ++i) {
            const char c = hex[i];
            const unsigned nibble = c >= '0' && c <= '9' ? unsigned(c - '0')
                                    : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                    : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                                                           : 16u;
            if (nibble > 15) return false;
            value = value << 4 | nibble;
        }
        words[w] = value;
    }
    out = digits == 8 ? EndpointAddress(words[0]) : EndpointAddress::ipv6(words);
    return true;
}

// /proc/net/tcp, tcp6, udp and udp6: "sl local rem st ...", addresses as
// above, ports as numbers in hex.
template <typename Add>
int readProcNetFile(std::FILE* file, Add add) {
    char line[512];
    bool header = true;
    while (std::fgets(line, sizeof line, file)) {
        if (header) {
            header = false;
            continue;
        }
        char local[33] = "", remote[33] = "";
        unsigned localPort = 0, remotePort = 0, state = 0;
        unsigned long inode = 0; // after the queues, timer, retransmits, uid and time-out
        if (std::sscanf(line, " %*d: %32[0-9A-Fa-f]:%4X %32[0-9A-Fa-f]:%4X %2X %*x:%*x %*x:%*x %*x %*u %*d %lu", local,
                        &localPort, remote, &remotePort, &state, &inode) < 5)
            continue;
        RawEndpoint e{state, {}, htons(static_cast<std::uint16_t>(localPort)), {},
                      htons(static_cast<std::uint16_t>(remotePort)), inode};
        if (std::strlen(local) != std::strlen(remote) || !parseProcAddress(local, e.localAddress) ||
            !parseProcAddress(remote, e.remoteAddress))
            continue;
        add(e);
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

// The /proc text names no interface. A link-local address gets the one
// interface that holds it, its peer the same; when no interface or several
// hold it, it stays without.
void addZonesFromInterfaces(std::vector<RawEndpoint>& raw, std::size_t from) {
    bool any = false;
    for (std::size_t i = from; i < raw.size() && !any; ++i) any = raw[i].localAddress.isLinkLocal();
    if (!any) return;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return;
    std::vector<std::pair<EndpointAddress, std::uint32_t>> held;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET6) continue;
        const auto* a = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
        const EndpointAddress address = EndpointAddress::ipv6(&a->sin6_addr);
        if (address.isLinkLocal()) held.emplace_back(address, ::if_nametoindex(i->ifa_name));
    }
    ::freeifaddrs(list);
    for (std::size_t i = from; i < raw.size(); ++i) {
        RawEndpoint& e = raw[i];
        if (!e.localAddress.isLinkLocal()) continue;
        std::uint32_t zone = 0;
        for (const auto& [address, index] : held) {
            if (address != e.localAddress) continue;
            if (zone != 0 && zone != index) {
                zone = 0;
                break;
            }
            zone = index;
        }
        e.localAddress.interfaceIndex = zone;
        if (e.remoteAddress.isLinkLocal()) e.remoteAddress.interfaceIndex = zone;
    }
}

// One family's sockets of `protocol` appended to `out`; the read's errno or 0.
int readFamily(int family, std::uint8_t protocol, EndpointSource source, std::vector<RawEndpoint>& out) {
    const std::size_t start = out.size();
    auto add = [&](const RawEndpoint& e) { out.push_back(e); };
    const bool v6 = family == AF_INET6;
    const char* path = protocol == IPPROTO_TCP ? (v6 ? "/proc/net/tcp6" : "/proc/net/tcp")
                                               : (v6 ? "/proc/net/udp6" : "/proc/net/udp");
    auto fromProc = [&] {
        const int error = readProcNet(path, add);
        if (error == 0 && v6) addZonesFromInterfaces(out, start);
        return error;
    };
    // Every TCP state from ESTABLISHED (1) to NEW_SYN_RECV (12); UDP sockets
    // show as ESTABLISHED (connected) or CLOSE.
    const std::uint32_t states = 0x1ffe;
    int error = source == EndpointSource::ProcNet ? fromProc()
                                                  : dumpSockDiag(static_cast<std::uint8_t>(family), protocol, states, add);
    if (error != 0 && source == EndpointSource::Automatic) {
        // No diagnostics module for this protocol: the text table says the same.
        out.resize(start);
        error = fromProc();
    }
    if (error != 0) out.resize(start);
    // A kernel without IPv6 has neither the diagnostics handler nor the text table.
    if (v6 && (error == ENOENT || error == EAFNOSUPPORT)) error = 0;
    return error;
}

int readEndpoints(std::uint8_t protocol, EndpointSource source, std::vector<RawEndpoint>& out) {
    int error = readFamily(AF_INET, protocol, source, out);
    if (error == 0) error = readFamily(AF_INET6, protocol, source, out);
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

namespace {
// An address's place in the tables is that of the address shown: IPv4
// before IPv6 (EndpointAddress orders by family first), each by its bytes in
// network order, that is by value, a link-local one then by interface.
std::tuple<EndpointAddress, std::uint16_t> sortKey(const EndpointAddress& address, std::uint32_t port) {
    return {address.unmapped(), ntohs(static_cast<std::uint16_t>(port))};
}
} // namespace

void sortEndpoints(std::vector<TcpEndpointRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const TcpEndpointRow& a, const TcpEndpointRow& b) {
        return std::tuple_cat(sortKey(a.localAddress, a.localPort), sortKey(a.remoteAddress, a.remotePort)) <
               std::tuple_cat(sortKey(b.localAddress, b.localPort), sortKey(b.remoteAddress, b.remotePort));
    });
}

void sortEndpoints(std::vector<UdpEndpointRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const UdpEndpointRow& a, const UdpEndpointRow& b) {
        return sortKey(a.localAddress, a.localPort) < sortKey(b.localAddress, b.localPort);
    });
}

} // namespace corvane
