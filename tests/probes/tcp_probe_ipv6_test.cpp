// The TCP connect probe against IPv6 listeners: ::1, and a unique-local
// and a link-local address (with its zone) on a link in a namespace of the
// test's own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "probes/net_address.h"
#include "probes/tcp_probe.h"
#include "support/ipv6_link.h"
#include "support/netns.h"

using namespace corvane;

namespace {
// A listener on an ephemeral port of an IPv6 address (with its zone).
struct Listener6 {
    int fd = -1;
    unsigned short port = 0;
    explicit Listener6(const std::string& address) {
        const auto a = NetAddress::parse(address);
        if (!a) return;
        fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t length = 0;
        sockaddr_storage s = a->toSockaddr(0, length);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&s), length) != 0 || ::listen(fd, 16) != 0) return;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&s), &length);
        port = ntohs(reinterpret_cast<sockaddr_in6*>(&s)->sin6_port);
    }
    ~Listener6() {
        if (fd >= 0) ::close(fd);
    }
};

// The probe's result for an open port of `address`, then for the same
// port once closed: "1 -1".
std::string openThenClosed(const std::string& address, const std::string& probed) {
    unsigned short port = 0;
    std::string out;
    {
        Listener6 listener(address);
        if (listener.port == 0) return "no listener";
        port = listener.port;
        out = std::to_string(probeTcpPort(port, probed));
    }
    return out + " " + std::to_string(probeTcpPort(port, probed));
}
} // namespace

TEST(ProbeTcpPortIPv6, OpenAndClosedOnLoopback) {
    for (const char* probed : {"::1", "[::1]", " ::1 ", "0:0::1"})
        EXPECT_EQ(openThenClosed("::1", probed), "1 -1") << probed;
}

TEST(ProbeTcpPortIPv6, OpenAndClosedOnALinkOfItsOwn) {
    const std::string linkLocal = std::string(test::kLinkLocal6) + "%" + test::kLinkName6;
    auto result = test::inNetworkNamespace([&] {
        if (!test::addIpv6Link()) return std::string("no link");
        return openThenClosed(test::kPeerAddress6, test::kPeerAddress6) + "|" +
               openThenClosed(linkLocal, linkLocal) + "|" + openThenClosed(linkLocal, "[" + linkLocal + "]");
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    if (*result == "no link") GTEST_SKIP() << "needs iproute2's ip";
    EXPECT_EQ(*result, "1 -1|1 -1|1 -1");
}

TEST(ProbeTcpPortIPv6, TextsThatAreNoAddressGiveMinusTwo) {
    for (const char* text : {"fd00::1::2", "[::1", "fe80::1%nosuchlink0", "::1/64"})
        EXPECT_EQ(probeTcpPort(80, text), kProbeBadAddress) << text;
}
