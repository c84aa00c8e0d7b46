#include "local_address.h"

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane {

bool isOwnAddress(std::uint32_t address) {
    if ((ntohl(address) >> 24) == 127) return true;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in to{}, self{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = address;
    socklen_t len = sizeof self;
    // Connecting a datagram socket sends nothing; it only picks the route.
    const bool own = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) == 0 &&
                     self.sin_addr.s_addr == address;
    ::close(fd);
    return own;
}

bool isOwnAddress(const NetAddress& address) {
    if (address.probeFamily() == AddressFamily::IPv4) return isOwnAddress(address.ipv4NetworkOrder());
    static constexpr std::uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (std::memcmp(address.bytes.data(), kLoopback, 16) == 0) return true;
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    socklen_t length = 0;
    const sockaddr_storage to = address.toSockaddr(9, length);
    sockaddr_in6 self{};
    socklen_t len = sizeof self;
    const bool own = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), length) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) == 0 &&
                     std::memcmp(&self.sin6_addr, address.bytes.data(), 16) == 0;
    ::close(fd);
    return own;
}

} // namespace corvane
