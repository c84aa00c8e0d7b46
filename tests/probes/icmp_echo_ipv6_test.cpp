// The ICMPv6 echo against real addresses in a network namespace of the
// test's own: loopback, a unique-local address on a veth link, a link-local
// address with its zone, and an absent neighbour.
#include <gtest/gtest.h>

#include <chrono>

#include "probes/icmp_echo.h"
#include "support/ipv6_link.h"
#include "support/netns.h"
#include "support/unanswered_link.h"

using namespace corvane;
using namespace std::chrono_literals;

namespace {
const char* socketKind(bool datagram) { return datagram ? "datagram" : "raw"; }
} // namespace

// Every target answers with the echoed data, the round trip and the hop
// limit where the TTL stands (Linux answers with its default, 64), through
// both kinds of ICMPv6 socket.
TEST(IcmpPingIPv6, RepliesFillAllFourTextsWithTheHopLimit) {
    const std::string linkLocal = std::string(test::kLinkLocal6) + "%" + test::kLinkName6;
    const std::string targets[] = {"::1", "[::1]", test::kLinkAddress6, test::kPeerAddress6, linkLocal,
                                   "[" + linkLocal + "]"};
    for (const bool datagram : {true, false}) {
        for (const std::string& target : targets) {
            auto result = test::inNetworkNamespace([&] {
                if (!test::addIpv6Link()) return std::string("no link");
                if (datagram && !test::openPingGroupRange()) return std::string("no ping group range");
                std::string status, size, rtt, ttl;
                const EchoOutcome o = icmpPing(target, 5000, status, size, rtt, ttl);
                return std::string(o == EchoOutcome::Reply ? "reply" : "other") + "|" + status + "|" + size + "|" +
                       (rtt.size() > 2 && rtt.substr(rtt.size() - 2) == "ms" ? "ms" : rtt) + "|" + ttl;
            });
            if (!result) GTEST_SKIP() << "no network namespace here";
            if (*result == "no link") GTEST_SKIP() << "needs iproute2's ip";
            EXPECT_EQ(*result, "reply|" + target + "|17|ms|64") << socketKind(datagram) << " " << target;
        }
    }
}

// An absent neighbour: neighbour discovery gives up and the kernel reports
// the address unreachable on the socket; the echo ends then with the texts
// of the IPv4 case instead of waiting out its 20 s.
TEST(IcmpPingIPv6, UnreachableReportEndsTheWaitWithNoResponse) {
    for (const bool datagram : {true, false}) {
        auto result = test::inNetworkNamespace([datagram] {
            if (!test::addUnansweredLink(300)) return std::string("no link");
            if (datagram && !test::openPingGroupRange()) return std::string("no ping group range");
            std::string status = "before", size = "S", rtt = "R", ttl = "T";
            const auto start = std::chrono::steady_clock::now();
            const EchoOutcome o = icmpPing(test::kUnansweredAddress6, 20000, status, size, rtt, ttl);
            const auto took = std::chrono::steady_clock::now() - start;
            return std::string(o == EchoOutcome::NoResponse ? "no response" : "other") + "|" + status + "|" + size +
                   "|" + rtt + "|" + ttl + "|" + (took < 10s ? "early" : "waited");
        });
        if (!result) GTEST_SKIP() << "no network namespace here";
        if (*result == "no link") GTEST_SKIP() << "needs iproute2's ip";
        EXPECT_EQ(*result, "no response|No Response|S|R|T|early") << socketKind(datagram);
    }
}

TEST(IcmpPingIPv6, TextsThatAreNoAddressAnswerAtOnce) {
    // A zone naming no interface here, and a broken literal.
    for (const char* text : {"fe80::1%nosuchlink0", "fd00::1::2", "[::1"}) {
        std::string status = "s", size = "z", rtt = "r", ttl = "t";
        EXPECT_EQ(icmpPing(text, 20000, status, size, rtt, ttl), EchoOutcome::InvalidAddress) << text;
        EXPECT_EQ(status + size + rtt + ttl, "Invalid IP Addresszrt") << text;
    }
}
