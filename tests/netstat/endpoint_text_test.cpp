#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "netstat/endpoint_tables.h"

namespace corvane {
namespace {

std::uint32_t addr(const char* dotted) { return inet_addr(dotted); }
std::uint32_t port(unsigned number) { return htons(static_cast<std::uint16_t>(number)); }

TEST(EndpointText, AddressesAreFifteenCharactersFirstOctetFirst) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1", "127.  0.  0.  1"},
        {"0.0.0.0", "  0.  0.  0.  0"},
        {"10.200.3.45", " 10.200.  3. 45"},
        {"255.255.255.255", "255.255.255.255"},
    };
    for (auto [dotted, text] : cases) EXPECT_EQ(FormatAddress(addr(dotted)), text) << dotted;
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

TEST(EndpointLists, MissingListChangesNothing) {
    StringList la{"kept"}, lp{"kept"}, ra, rp;
    ReadTcpTable(&la, &lp, &ra, &rp, nullptr);
    ReadUdpTable(&la, nullptr);
    EXPECT_EQ(la, StringList{"kept"});
    EXPECT_EQ(lp, StringList{"kept"});
}

} // namespace
} // namespace corvane
