#pragma once
// Loopback peers for the page tests: listeners on a chosen address and
// port, and a way into a network namespace of the test's own.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "probes/net_address.h"
#include "support/netns.h"

namespace corvane::test {

inline sockaddr_in socketAddress(const std::string& address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    return a;
}

// A TCP listener on address:port (port 0: an ephemeral one); fd < 0 when
// the port is taken.
struct Listener {
    int fd = -1;
    int port = 0;
    // `address`: IPv4 or IPv6 text.
    Listener(const std::string& address, int wanted, int backlog = 16) {
        const auto at = NetAddress::parse(address);
        if (!at) return;
        fd = ::socket(at->socketFamily(), SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t len = 0;
        sockaddr_storage a = at->toSockaddr(static_cast<std::uint16_t>(wanted), len);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, backlog) != 0) {
            ::close(fd);
            fd = -1;
            return;
        }
        len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port); // where sin6_port is too
    }
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    bool ok() const { return fd >= 0; }
};

// A listener whose accept queue is full: further connection attempts get
// no answer at all, so a connect to it stays in flight.
struct SilentListener {
    Listener listener;
    int queued = -1;
    SilentListener(const std::string& address, int port) : listener(address, port, 0) {
        if (!listener.ok()) return;
        queued = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = socketAddress(address, listener.port);
        if (::connect(queued, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(queued);
            queued = -1;
        }
    }
    ~SilentListener() {
        if (queued >= 0) ::close(queued);
    }
    bool ok() const { return listener.ok() && queued >= 0; }
};

} // namespace corvane::test
