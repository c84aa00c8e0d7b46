#include "dual_stack_sockets.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace corvane::test {

namespace {

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_UNSPEC;
};

// "127.0.0.1" or "fd00::1", with the interface a link-local address belongs to.
SocketAddress socketAddress(const char* address, unsigned short port, const char* interface) {
    SocketAddress a;
    if (std::strchr(address, ':')) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        if (::inet_pton(AF_INET6, address, &in6->sin6_addr) != 1) return a;
        if (interface) in6->sin6_scope_id = ::if_nametoindex(interface);
        a.length = sizeof *in6;
        a.family = AF_INET6;
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&a.storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        if (::inet_pton(AF_INET, address, &in->sin_addr) != 1) return a;
        a.length = sizeof *in;
        a.family = AF_INET;
    }
    return a;
}

constexpr const char* kLinks =
    "ip link add cv0 type veth peer name cv1 && ip link set cv0 up && ip link set cv1 up"
    " && ip addr add fd00::1/64 dev cv0 nodad && ip addr add fe80::1/64 dev cv0 nodad"
    " && ip addr add fd00::2/64 dev cv1 nodad && ip addr add fe80::2/64 dev cv1 nodad";

} // namespace

void DualStackSockets::fail(const std::string& what) {
    if (error_.empty()) error_ = what + ": " + std::strerror(errno);
}

int DualStackSockets::bound(int type, const char* address, unsigned short port, const char* interface,
                            int v6only) {
    const SocketAddress a = socketAddress(address, port, interface);
    const int fd = ::socket(a.family == AF_INET6 ? AF_INET6 : AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fail("socket");
        return -1;
    }
    fds_.push_back(fd);
    if (a.family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a.storage), a.length) != 0)
        fail(std::string(type == SOCK_DGRAM ? "bind udp " : "bind ") + address + " " + std::to_string(port));
    return fd;
}

int DualStackSockets::tcp(const char* address, unsigned short port, const char* interface, int v6only) {
    return bound(SOCK_STREAM, address, port, interface, v6only);
}

int DualStackSockets::udp(const char* address, unsigned short port, const char* interface, int v6only) {
    return bound(SOCK_DGRAM, address, port, interface, v6only);
}

void DualStackSockets::connectTo(int fd, const char* address, unsigned short port, const char* interface) {
    const SocketAddress a = socketAddress(address, port, interface);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.storage), a.length) != 0)
        fail(std::string("connect ") + address + " " + std::to_string(port));
}

DualStackSockets::DualStackSockets() {
    if (std::system(kLinks) != 0) {
        error_ = "could not add the veth pair and its addresses";
        return;
    }
    auto listener = [&](const char* address, unsigned short port, const char* interface, int v6only) {
        const int fd = tcp(address, port, interface, v6only);
        if (fd >= 0 && ::listen(fd, 8) != 0) fail("listen");
        return fd;
    };
    auto connection = [&](int listening, const char* from, unsigned short fromPort, const char* fromInterface,
                          const char* to, unsigned short toPort) {
        const int client = tcp(from, fromPort, fromInterface, 0);
        connectTo(client, to, toPort, fromInterface);
        const int accepted = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) fail("accept");
        else fds_.push_back(accepted);
        return std::pair{client, accepted};
    };

    const int ipv4 = listener("127.0.0.1", 8001, nullptr, 0);
    connection(ipv4, "127.0.0.2", 40001, nullptr, "127.0.0.1", 8001);
    const int dual = listener("::", 8099, nullptr, 0);
    connection(dual, "127.0.0.1", 40002, nullptr, "127.0.0.1", 8099);
    connection(dual, "::1", 40003, nullptr, "::1", 8099);
    const int v6only = listener("::", 8098, nullptr, 1);
    connection(v6only, "fd00::2", 40004, nullptr, "fd00::1", 8098);
    const int web = listener("fd00::1", 80, nullptr, 1);
    const auto [closing, closed] = connection(web, "fd00::2", 40005, nullptr, "fd00::1", 80);
    // The client's FIN read on the other side: close_wait there, fin_wait2
    // here once the acknowledgement is in (the tests wait for that).
    ::shutdown(closing, SHUT_WR);
    pollfd p{closed, POLLIN, 0};
    char byte;
    if (::poll(&p, 1, 10000) != 1 || ::recv(closed, &byte, 1, 0) != 0) fail("half close");
    const int linkLocal = listener("fe80::1", 8096, "cv0", 1);
    connection(linkLocal, "fe80::2", 40006, "cv1", "fe80::1", 8096);

    udp("127.0.0.1", 5001, nullptr, 0);
    udp("::", 5002, nullptr, 0);
    udp("::", 5003, nullptr, 1);
    const int connected = udp("::1", 5004, nullptr, 1);
    connectTo(connected, "::1", 5002, nullptr);
    udp("fd00::1", 53, nullptr, 1);
    udp("fe80::1", 5005, "cv0", 1);
}

DualStackSockets::~DualStackSockets() {
    for (int fd : fds_) ::close(fd);
}

} // namespace corvane::test
