// Addresses of both families: the texts a host box may hold, the canonical
// texts every list and log prints, socket addresses, and names resolved
// in both families with the operator's preference.
#include <gtest/gtest.h>

#include <netinet/in.h>

#include "probes/address.h"
#include "probes/name_lookup.h"
#include "probes/net_address.h"
#include "support/netns.h"

using namespace corvane;

TEST(NetAddress, ParsesAndPrintsTheCanonicalText) {
    struct Case {
        const char* text;
        const char* canonical; // nullptr: refused
        bool ipv6;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", false},
        {"10.1", "10.0.0.1", false}, // what the dotted conversion always took
        {"::1", "::1", true},
        {"[::1]", "::1", true},
        {"FD00:0:0:0:0:0:0:1", "fd00::1", true},
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1", true},     // the first of two equal runs
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1", true},  // one zero group stays
        {"2001:0db8::0001", "2001:db8::1", true},                // leading zeros go
        {"::ffff:127.0.0.1", "127.0.0.1", true},                  // mapped: printed as IPv4
        {"::ffff:7f00:2", "127.0.0.2", true},
        {"fe80::1%lo", "fe80::1%lo", true},
        {"[fe80::1%1]", "fe80::1%lo", true}, // a zone by index shows the interface's name
        {"fe80::1%no-such-if", nullptr, true},
        {"fe80::1%", nullptr, true},
        {"::1::", nullptr, true},
        {"[::1", nullptr, true},
        {"1.2.3.4.5", nullptr, false},
        {"", nullptr, false},
        {"[]", nullptr, false},
        {" ::1", nullptr, true},
    };
    for (const Case& c : cases) {
        const auto a = NetAddress::parse(c.text);
        if (!c.canonical) {
            EXPECT_FALSE(a) << c.text;
            continue;
        }
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(a->text(), c.canonical) << c.text;
        EXPECT_EQ(a->isIPv6(), c.ipv6) << c.text;
    }
}

TEST(NetAddress, SocketAddressesOfTheProbeFamily) {
    socklen_t length = 0;
    const NetAddress v6 = *NetAddress::parse("fe80::2%lo");
    sockaddr_storage s = v6.toSockaddr(8080, length);
    ASSERT_EQ(s.ss_family, AF_INET6);
    EXPECT_EQ(length, sizeof(sockaddr_in6));
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&s);
    EXPECT_EQ(ntohs(in6->sin6_port), 8080);
    EXPECT_EQ(in6->sin6_scope_id, 1u);
    EXPECT_EQ(NetAddress::fromSockaddr(reinterpret_cast<const sockaddr*>(&s)), v6);
    EXPECT_EQ(v6.textWithPort(8080), "[fe80::2%lo]:8080");

    // A mapped address is probed as the IPv4 address it stands for.
    const NetAddress mapped = *NetAddress::parse("::ffff:127.0.0.3");
    s = mapped.toSockaddr(25, length);
    ASSERT_EQ(s.ss_family, AF_INET);
    EXPECT_EQ(length, sizeof(sockaddr_in));
    EXPECT_EQ(mapped, *NetAddress::parse("127.0.0.3"));
    EXPECT_EQ(mapped.socketFamily(), AF_INET);
    EXPECT_EQ(mapped.textWithPort(25), "127.0.0.3:25");
    EXPECT_STREQ(familyName(v6.probeFamily()), "ipv6");
    EXPECT_STREQ(familyName(mapped.probeFamily()), "ipv4");
}

TEST(ResolveHost, IPv6LiteralsNeedNoLookUp) {
    struct Case {
        const char* text;
        const char* address; // nullptr: unresolved
    };
    const Case cases[] = {
        {"::1", "::1"},
        {"[fd00::1]", "fd00::1"},
        {"FD00::0:1", "fd00::1"},
        {"::1/web", "::1/web"}, // the tail stays, as for IPv4
        {"fe80::1%lo", "fe80::1%lo"},
        {"::zz", nullptr},
        {"fe80::1%no-such-if", nullptr},
    };
    for (const Case& c : cases) {
        const HostAddress a = resolveHost(c.text);
        if (c.address) {
            EXPECT_TRUE(a.ok()) << c.text;
            EXPECT_EQ(a.text, c.address) << c.text;
        } else {
            EXPECT_EQ(a.fault, HostTextFault::Unresolved) << c.text;
        }
        EXPECT_FALSE(mayWaitOnDns(c.text) && c.address) << c.text;
    }
    // Digits alone keep their own rule.
    EXPECT_EQ(resolveHost("123").fault, HostTextFault::IpError);
}

// A name with addresses of both families, and one with IPv6 alone, from a
// hosts file of the test's own.
TEST(ResolveHost, NamesOfBothFamiliesInThePreferredOrder) {
    const auto result = test::inNetworkNamespace([] {
        if (!test::useHostsFile("10.0.0.5 dual.test\nfd00::5 dual.test\nfd00::6 v6only.test\n")) return std::string("!");
        std::string out;
        for (FamilyPreference p : {FamilyPreference::IPv4, FamilyPreference::IPv6}) {
            const NameLookup found = lookUpName("dual.test", p);
            for (const NetAddress& a : found.addresses) out += a.text() + " ";
            out += "| ";
        }
        setPreferredFamily(FamilyPreference::IPv6);
        out += resolveHost("dual.test/x").text + " ";
        setPreferredFamily(FamilyPreference::IPv4);
        out += resolveHost("dual.test").text + " ";
        out += resolveHost("v6only.test").text;
        return out;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    if (*result == "!") GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(*result, "10.0.0.5 fd00::5 | fd00::5 10.0.0.5 | fd00::5/x 10.0.0.5 fd00::6");
}
