#include "local_address.h"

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

} // namespace corvane
