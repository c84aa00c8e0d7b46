#include "nonblocking_connect.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane {
namespace {

// True when a connected socket's own address equals its peer's.
bool isSelfConnected(int fd) {
    sockaddr_storage self{}, peer{};
    socklen_t a = sizeof self, b = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &a) != 0) return false;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &b) != 0) return false;
    const auto portOf = [](const sockaddr_storage& s) {
        return s.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(s).sin6_port
                                       : reinterpret_cast<const sockaddr_in&>(s).sin_port;
    };
    return NetAddress::fromSockaddr(reinterpret_cast<sockaddr*>(&self)) ==
               NetAddress::fromSockaddr(reinterpret_cast<sockaddr*>(&peer)) &&
           portOf(self) == portOf(peer);
}

} // namespace

ConnectStart startConnect(std::uint32_t address, std::uint16_t port,
                          const std::function<void(int fd)>& beforeConnect) {
    return startConnect(NetAddress::ipv4(address), port, beforeConnect);
}

ConnectStart startConnect(const NetAddress& address, std::uint16_t port,
                          const std::function<void(int fd)>& beforeConnect) {
    const int fd = ::socket(address.socketFamily(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        ConnectStart start;
        start.error = errno;
        return start;
    }
    if (beforeConnect) beforeConnect(fd);
    return startConnectOn(fd, address, port);
}

ConnectStart startConnectOn(int fd, const NetAddress& address, std::uint16_t port) {
    ConnectStart start;
    start.fd = fd;
    socklen_t length = 0;
    const sockaddr_storage to = address.toSockaddr(port, length);
    start.began = std::chrono::steady_clock::now();
    if (::connect(start.fd, reinterpret_cast<const sockaddr*>(&to), length) == 0) {
        start.state = ConnectStart::State::Connected;
        if (isSelfConnected(start.fd)) {
            start.state = ConnectStart::State::Failed;
            start.error = ECONNREFUSED;
        }
    } else if (errno == EINPROGRESS) {
        start.state = ConnectStart::State::InProgress;
    } else {
        start.state = ConnectStart::State::Failed;
        start.error = errno;
    }
    return start;
}

int connectAgain(int fd, const NetAddress& address, std::uint16_t port, bool& reusable) {
    socklen_t length = 0;
    const sockaddr_storage to = address.toSockaddr(port, length);
    const int error = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), length) == 0 ? 0 : errno;
    reusable = error == ECONNREFUSED;
    if (error == 0 || error == EISCONN) return isSelfConnected(fd) ? ECONNREFUSED : 0;
    return error;
}

int socketError(int fd) {
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    return error;
}

int connectError(int fd) {
    const int error = socketError(fd);
    if (error == 0 && isSelfConnected(fd)) return ECONNREFUSED;
    return error;
}

int connectWaiting(std::uint32_t address, std::uint16_t port, const std::function<WaitResult(int fd)>& wait,
                   int& error) {
    return connectWaiting(NetAddress::ipv4(address), port, wait, error);
}

int connectWaiting(const NetAddress& address, std::uint16_t port, const std::function<WaitResult(int fd)>& wait,
                   int& error) {
    const ConnectStart start = startConnect(address, port);
    error = start.error;
    if (start.state == ConnectStart::State::NoSocket) return -1;
    if (start.state == ConnectStart::State::InProgress) {
        switch (wait(start.fd)) {
        case WaitResult::Ready: error = connectError(start.fd); break;
        case WaitResult::Timeout: error = ETIMEDOUT; break;
        case WaitResult::Stopped: error = ECANCELED; break;
        case WaitResult::Error: error = errno ? errno : EIO; break;
        }
    }
    if (error != 0) {
        ::close(start.fd);
        return -1;
    }
    return start.fd;
}

int connectTcp(unsigned int address, unsigned short port, std::stop_token stop, std::chrono::milliseconds timeout,
               int& error) {
    return connectTcp(NetAddress::ipv4(address), port, stop, timeout, error);
}

int connectTcp(const NetAddress& address, unsigned short port, std::stop_token stop,
               std::chrono::milliseconds timeout, int& error) {
    return connectWaiting(address, port, [&](int fd) { return waitFd(fd, POLLOUT, timeout, stop); }, error);
}

} // namespace corvane
