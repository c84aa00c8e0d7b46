#pragma once
// A known set of IPv4 and IPv6 sockets, for a test inside a network
// namespace of its own (see netns.h): a veth pair cv0 - cv1 with fd00::1
// and fe80::1 on cv0, fd00::2 and fe80::2 on cv1, and on fixed ports
//   TCP  127.0.0.1:8001  IPv4 listener, 127.0.0.2:40001 connected to it
//        [::]:8099       dual-stack listener, 127.0.0.1:40002 and [::1]:40003 connected to it
//        [::]:8098       IPv6-only listener, [fd00::2]:40004 connected to [fd00::1]:8098
//        [fd00::1]:80    listener, [fd00::2]:40005 connected and half closed
//                        (fin_wait2 on its side, close_wait on the listener's)
//        [fe80::1%cv0]:8096  link-local listener, [fe80::2%cv1]:40006 connected to it
//   UDP  127.0.0.1:5001, [::]:5002 dual-stack, [::]:5003 IPv6-only,
//        [::1]:5004 connected to [::1]:5002, [fd00::1]:53, [fe80::1%cv0]:5005
#include <string>
#include <vector>

namespace corvane::test {

class DualStackSockets {
public:
    // Adds the links and opens the sockets; error() says what failed.
    DualStackSockets();
    ~DualStackSockets();
    DualStackSockets(const DualStackSockets&) = delete;
    DualStackSockets& operator=(const DualStackSockets&) = delete;

    // Empty when every link and socket is in place.
    const std::string& error() const { return error_; }

private:
    int tcp(const char* address, unsigned short port, const char* interface, int v6only);
    int udp(const char* address, unsigned short port, const char* interface, int v6only);
    // A socket of `type` bound to the address (IPV6_V6ONLY as given for IPv6).
    int bound(int type, const char* address, unsigned short port, const char* interface, int v6only);
    void connectTo(int fd, const char* address, unsigned short port, const char* interface);
    void fail(const std::string& what);

    std::vector<int> fds_;
    std::string error_;
};

} // namespace corvane::test
