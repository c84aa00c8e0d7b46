#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>

#include "netstat/endpoint_tables.h"

namespace corvane {
namespace {

std::uint32_t addr(const char* dotted) { return inet_addr(dotted); }
std::uint32_t port(unsigned number) { return htons(static_cast<std::uint16_t>(number)); }

EndpointAddress addr6(const char* text, std::uint32_t interfaceIndex = 0) {
    unsigned char bytes[16];
    EXPECT_EQ(inet_pton(AF_INET6, text, bytes), 1) << text;
    return EndpointAddress::ipv6(bytes, interfaceIndex);
}

TEST(EndpointText, AddressesAreFifteenCharactersFirstOctetFirst) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1", "127.  0.  0.  1"},
        {"0.0.0.0", "  0.  0.  0.  0"},
        {"10.200.3.45", " 10.200.  3. 45"},
        {"255.255.255.255", "255.255.255.255"},
    };
    for (auto [dotted, text] : cases) EXPECT_EQ(FormatAddress(addr(dotted)), text) << dotted;
}

TEST(EndpointText, IPv6InCanonicalTextMappedAsIPv4LinkLocalWithZone) {
    // The loopback interface is number 1 in every network namespace.
    ASSERT_EQ(if_nametoindex("lo"), 1u);
    const struct {
        const char* address;
        std::uint32_t interfaceIndex;
        const char* text;
    } cases[] = {
        {"::1", 0, "::1"},
        {"::", 0, "::"},
        {"fd00::1", 0, "fd00::1"},
        {"FD00:0:0:0:0:0:0:1", 0, "fd00::1"},
        // the longest run of zero groups shortens, the first of two equal runs
        {"2001:db8:0:0:1:0:0:1", 0, "2001:db8::1:0:0:1"},
        {"2001:0db8:0000:0001:0000:0000:0000:0001", 0, "2001:db8:0:1::1"},
        // a single zero group stays
        {"2001:db8:0:1:1:1:1:1", 0, "2001:db8:0:1:1:1:1:1"},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 0, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        // IPv4-mapped: the IPv4 text of the sheets
        {"::ffff:127.0.0.1", 0, "127.  0.  0.  1"},
        {"::ffff:10.200.3.45", 0, " 10.200.  3. 45"},
        // link-local: the zone by name, by number once the interface is gone
        {"fe80::1", 1, "fe80::1%lo"},
        {"fe80::1", 0, "fe80::1"},
        {"fe80::1", 999999, "fe80::1%999999"},
        {"febf::1", 1, "febf::1%lo"},
        // only a link-local address has a zone
        {"fd00::1", 1, "fd00::1"},
        {"fec0::1", 1, "fec0::1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAddress(addr6(c.address, c.interfaceIndex)), c.text) << c.address << " on " << c.interfaceIndex;
    // An IPv4 address of the row type reads as the number form.
    EXPECT_EQ(FormatAddress(EndpointAddress(addr("127.0.0.1"))), "127.  0.  0.  1");
}

TEST(EndpointText, AddressSortKeysOrderIPv4ThenIPv6EachByValue) {
    // Ascending, as a header click orders them; a message is no address.
    const char* ascending[] = {
        "  0.  0.  0.  0", " 10.  0.  0.  2", " 10.  0.  0. 10", "127.  0.  0.  1", "192.168.  0.  1",
        "::", "::1", "::1.2.3.4", "2001:db8::1:0:0:1", "2001:db8:0:1::1", "2001:db8:a::", "2001:db8:10::",
        "fd00::1", "fd00::2", "fd00::10", "fe80::1", "fe80::1%eth0", "fe80::1%lo", "fe80::2%eth0",
    };
    for (std::size_t i = 1; i < std::size(ascending); ++i)
        EXPECT_LT(AddressSortKey(ascending[i - 1]), AddressSortKey(ascending[i]))
            << ascending[i - 1] << " before " << ascending[i];
    for (const char* text : ascending) EXPECT_FALSE(AddressSortKey(text).empty()) << text;
    EXPECT_EQ(AddressSortKey("no entries."), "");
    EXPECT_EQ(AddressSortKey(std::system_category().message(EACCES)), "");
    EXPECT_EQ(AddressSortKey(""), "");
}

TEST(EndpointText, PortsByNameOrRightAlignedNumber) {
    const std::pair<unsigned, const char*> cases[] = {
        {80, "HTTP"}, {8080, "8080"}, {5, "   5"}, {0, "LOOPBACK"}, {53, "DNS "},
        {20, "FTP "}, {123, "NTP "}, {161, "SNMP"}, {65535, "65535"}, {1024, "1024"}, {443, " 443"},
    };
    for (auto [number, text] : cases) EXPECT_EQ(PortText(port(number)), text) << number;
    // Only the low 16 bits of the field carry the port.
    EXPECT_EQ(PortText(0xabcd0000u | port(80)), "HTTP");
}

TEST(EndpointText, KnownPortsTable) {
    auto known = KnownPorts();
    ASSERT_EQ(known.size(), 29u);
    int withBlank = 0;
    for (const KnownPort& k : known) {
        EXPECT_LE(std::string(k.name).size(), 23u);
        if (std::string(k.name).back() == ' ') ++withBlank;
    }
    EXPECT_EQ(withBlank, 3);
    EXPECT_EQ(known.front().port, 0);
    EXPECT_EQ(known.back().port, 161);
}

TEST(EndpointText, StateNamesOneToTwelve) {
    EXPECT_EQ(TcpStateName(kTcpClosed), "closed");
    EXPECT_EQ(TcpStateName(kTcpListening), "listening");
    EXPECT_EQ(TcpStateName(kTcpTimeWait), "time_wait");
    EXPECT_EQ(TcpStateName(kTcpDeleteTcb), "delete_tcb");
    EXPECT_EQ(TcpStateName(0), "");
    EXPECT_EQ(TcpStateName(13), "");
}

TEST(EndpointLists, PeerlessConnectionShowsPortZeroAndStatesByName) {
    std::vector<TcpEndpointRow> rows{
        {kTcpListening, addr("0.0.0.0"), port(8080), 0, port(4711)},
        {kTcpEstablished, addr("127.0.0.1"), port(80), addr("127.0.0.1"), port(50000)},
    };
    StringList la, lp, ra, rp, st;
    FillTcpLists(0, rows, la, lp, ra, rp, st);
    EXPECT_EQ(la, (StringList{"  0.  0.  0.  0", "127.  0.  0.  1"}));
    EXPECT_EQ(lp, (StringList{"8080", "HTTP"}));
    EXPECT_EQ(ra, (StringList{"  0.  0.  0.  0", "127.  0.  0.  1"}));
    EXPECT_EQ(rp, (StringList{"LOOPBACK", "50000"}));
    EXPECT_EQ(st, (StringList{"listening", "established"}));
}

TEST(EndpointLists, EmptyTablesAndFailures) {
    StringList la{"stale"}, lp{"stale"}, ra, rp, st;
    FillTcpLists(0, {}, la, lp, ra, rp, st);
    EXPECT_TRUE(la.empty() && lp.empty() && ra.empty() && rp.empty() && st.empty());

    FillUdpLists(0, {}, la, lp);
    EXPECT_EQ(la, StringList{"no entries."});
    EXPECT_EQ(lp, StringList{""});

    const std::string message = std::system_category().message(EACCES);
    FillTcpLists(EACCES, {}, la, lp, ra, rp, st);
    EXPECT_EQ(la, StringList{message});
    for (auto* list : {&lp, &ra, &rp, &st}) EXPECT_EQ(*list, StringList{""});
    FillUdpLists(EACCES, {}, la, lp);
    EXPECT_EQ(la, StringList{message});
    EXPECT_EQ(lp, StringList{""});
}

TEST(EndpointLists, SortedAsNumbersNotAsBytesInMemory) {
    // In memory order 127.0.0.1 would sort before 10.0.0.2 and port 256 before 1.
    std::vector<TcpEndpointRow> tcp{
        {kTcpEstablished, addr("127.0.0.1"), port(1), addr("10.0.0.9"), port(11)},
        {kTcpEstablished, addr("10.0.0.2"), port(256), addr("10.0.0.1"), port(5)},
        {kTcpEstablished, addr("10.0.0.2"), port(1), addr("127.0.0.1"), port(256)},
        {kTcpEstablished, addr("10.0.0.2"), port(1), addr("127.0.0.1"), port(1)},
        {kTcpEstablished, addr("10.0.0.2"), port(1), addr("10.0.0.3"), port(3)},
    };
    sortEndpoints(tcp);
    StringList la, lp, ra, rp, st;
    FillTcpLists(0, tcp, la, lp, ra, rp, st);
    EXPECT_EQ(la, (StringList{" 10.  0.  0.  2", " 10.  0.  0.  2", " 10.  0.  0.  2", " 10.  0.  0.  2",
                              "127.  0.  0.  1"}));
    EXPECT_EQ(lp, (StringList{"   1", "   1", "   1", " 256", "   1"}));
    EXPECT_EQ(ra, (StringList{" 10.  0.  0.  3", "127.  0.  0.  1", "127.  0.  0.  1", " 10.  0.  0.  1",
                              " 10.  0.  0.  9"}));
    EXPECT_EQ(rp, (StringList{"   3", "   1", " 256", "   5", "  11"}));

    std::vector<UdpEndpointRow> udp{{addr("192.168.0.1"), port(1)}, {addr("10.0.0.1"), port(256)},
                                    {addr("10.0.0.1"), port(2)}};
    sortEndpoints(udp);
    FillUdpLists(0, udp, la, lp);
    EXPECT_EQ(la, (StringList{" 10.  0.  0.  1", " 10.  0.  0.  1", "192.168.  0.  1"}));
    EXPECT_EQ(lp, (StringList{"   2", " 256", "   1"}));
}

TEST(EndpointLists, IPv4RowsFirstThenIPv6EachByValueMappedAmongIPv4) {
    std::vector<TcpEndpointRow> tcp{
        {kTcpListening, addr6("::"), port(8099), addr6("::"), 0},
        {kTcpEstablished, addr6("fd00::10"), port(80), addr6("fd00::2"), port(40000)},
        {kTcpEstablished, addr6("::ffff:127.0.0.1"), port(8099), addr6("::ffff:127.0.0.1"), port(50000)},
        {kTcpEstablished, addr6("fd00::2"), port(40000), addr6("fd00::10"), port(80)},
        {kTcpListening, addr("127.0.0.1"), port(8099), 0, 0},
        {kTcpEstablished, addr6("fe80::1", 1), port(22), addr6("fe80::2", 1), port(40001)},
        {kTcpEstablished, addr("10.0.0.1"), port(22), addr("10.0.0.2"), port(1)},
        {kTcpListening, addr6("::1"), port(8099), addr6("::"), 0},
        // mapped and unspecified: no peer, so no peer port
        {kTcpListening, addr6("::ffff:0.0.0.0"), port(7), addr6("::ffff:0.0.0.0"), port(9)},
    };
    sortEndpoints(tcp);
    StringList la, lp, ra, rp, st;
    FillTcpLists(0, tcp, la, lp, ra, rp, st);
    EXPECT_EQ(la, (StringList{"  0.  0.  0.  0", " 10.  0.  0.  1", "127.  0.  0.  1", "127.  0.  0.  1", "::",
                              "::1", "fd00::2", "fd00::10", "fe80::1%lo"}));
    EXPECT_EQ(lp, (StringList{"ECHO", "  22", "8099", "8099", "8099", "8099", "40000", "HTTP", "  22"}));
    EXPECT_EQ(ra, (StringList{"  0.  0.  0.  0", " 10.  0.  0.  2", "  0.  0.  0.  0", "127.  0.  0.  1", "::", "::",
                              "fd00::10", "fd00::2", "fe80::2%lo"}));
    EXPECT_EQ(rp, (StringList{"LOOPBACK", "   1", "LOOPBACK", "50000", "LOOPBACK", "LOOPBACK", "HTTP", "40000",
                              "40001"}));
    EXPECT_EQ(st, (StringList{"listening", "established", "listening", "established", "listening", "listening",
                              "established", "established", "established"}));

    std::vector<UdpEndpointRow> udp{{addr6("fd00::1"), port(53)}, {addr("192.168.0.1"), port(1)},
                                    {addr6("::"), port(5353)},   {addr6("::ffff:10.0.0.1"), port(2)}};
    sortEndpoints(udp);
    FillUdpLists(0, udp, la, lp);
    EXPECT_EQ(la, (StringList{" 10.  0.  0.  1", "192.168.  0.  1", "::", "fd00::1"}));
    EXPECT_EQ(lp, (StringList{"   2", "   1", "5353", "DNS "}));
}

TEST(EndpointLists, MissingListChangesNothing) {
    StringList la{"kept"}, lp{"kept"}, ra, rp;
    ReadTcpTable(&la, &lp, &ra, &rp, nullptr);
    ReadUdpTable(&la, nullptr);
    EXPECT_EQ(la, StringList{"kept"});
    EXPECT_EQ(lp, StringList{"kept"});
}

} // namespace
} // namespace corvane
