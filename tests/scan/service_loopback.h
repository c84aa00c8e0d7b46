#pragma once
// Loopback peers for the service scan and single-port client tests.
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "probes/net_address.h"

namespace corvane::testing {

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { reset(); }
    Socket(Socket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Socket& operator=(Socket&& o) noexcept { if (this != &o) { reset(); fd_ = o.fd_; o.fd_ = -1; } return *this; }
    int get() const { return fd_; }
    void reset() { if (fd_ >= 0) ::close(fd_); fd_ = -1; }

private:
    int fd_ = -1;
};

inline sockaddr_in endpoint(const std::string& ip, unsigned short port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr(ip.c_str());
    return a;
}

inline unsigned short portOf(int fd) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port); // where sin6_port is too
}

// A TCP socket of `ip`'s family (IPv4 or IPv6 text) bound to ip:port; false on failure.
inline bool bindTo(Socket& s, const std::string& ip, unsigned short port) {
    const auto at = NetAddress::parse(ip);
    if (!at) return false;
    s = Socket(::socket(at->socketFamily(), SOCK_STREAM | SOCK_CLOEXEC, 0));
    int one = 1;
    ::setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t length = 0;
    const sockaddr_storage a = at->toSockaddr(port, length);
    return ::bind(s.get(), reinterpret_cast<const sockaddr*>(&a), length) == 0;
}

// A TCP listener on ip:port (0: an ephemeral port).
inline Socket listenOn(const std::string& ip, unsigned short port = 0, int backlog = 16) {
    Socket s;
    if (!bindTo(s, ip, port) || ::listen(s.get(), backlog) != 0)
        ADD_FAILURE() << "cannot listen on " << ip << ":" << port;
    return s;
}

// A port of `ip` with nobody listening: bound, never listening, kept while the object lives.
inline Socket closedPort(const std::string& ip) {
    Socket s;
    if (!bindTo(s, ip, 0)) ADD_FAILURE() << "bind " << ip;
    return s;
}

// A listener whose accept queue is full: the kernel drops further
// connection requests, so a connect to it waits until its time-out.
struct SilentListener {
    Socket listener;
    std::vector<Socket> fillers;
    unsigned short port = 0;

    explicit SilentListener(const std::string& ip, unsigned short chosenPort = 0)
        : listener(listenOn(ip, chosenPort, 0)) {
        port = portOf(listener.get());
        sockaddr_in to = endpoint(ip, port);
        for (int i = 0; i < 8; ++i) {
            Socket c(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            ::connect(c.get(), reinterpret_cast<sockaddr*>(&to), sizeof to);
            pollfd p{c.get(), POLLOUT, 0};
            const bool connected = ::poll(&p, 1, 1000) == 1;
            fillers.push_back(std::move(c));
            if (!connected) return; // this one is still waiting: the queue is full
        }
        ADD_FAILURE() << "the accept queue never filled";
    }
};

// A fresh directory, removed with its contents at the end.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "corvane-svc-XXXXXX").string();
        if (::mkdtemp(templ.data())) path = templ;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace corvane::testing
