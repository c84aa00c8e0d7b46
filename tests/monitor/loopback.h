#pragma once
// Loopback TCP ports for the port checks: one that listens, one that refuses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace corvane::test {

// On an IPv4 address, or an IPv6 one (any text with a colon).
class Listener {
public:
    explicit Listener(const std::string& address = "127.0.0.1", int backlog = 16) {
        sockaddr_storage a{};
        socklen_t len = sizeof(sockaddr_in);
        if (address.find(':') != std::string::npos) {
            auto& six = reinterpret_cast<sockaddr_in6&>(a);
            six.sin6_family = AF_INET6;
            ::inet_pton(AF_INET6, address.c_str(), &six.sin6_addr);
            len = sizeof six;
        } else {
            auto& four = reinterpret_cast<sockaddr_in&>(a);
            four.sin_family = AF_INET;
            ::inet_aton(address.c_str(), &four.sin_addr);
        }
        fd_ = ::socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
        ::listen(fd_, backlog);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        // Both families keep the port in the same place.
        port_ = ntohs(reinterpret_cast<sockaddr_in&>(a).sin_port);
    }
    ~Listener() { if (fd_ >= 0) ::close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int port() const { return port_; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port nothing listens on: bound for a moment to learn a free number.
inline int closedPort(const std::string& address = "127.0.0.1") {
    Listener l(address);
    return l.port();
}

} // namespace corvane::test
