// The /proc/net text table read from a fixed text: the kernel walks its
// table in pieces while it changes, so a read can meet one socket twice.
#include <arpa/inet.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "netstat/kernel_endpoints.h"

namespace corvane {
namespace {

std::vector<TcpEndpointRow> rowsOf(const std::string& text) {
    std::FILE* file = ::fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    std::vector<TcpEndpointRow> rows;
    EXPECT_EQ(readProcNetTable(file, rows), 0);
    std::fclose(file);
    return rows;
}

constexpr const char* kHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

TEST(ProcNetTable, ASocketMetTwiceIsOneRowButSocketsSharingAPortStayApart) {
    const std::string text = std::string(kHeader) +
        // two listeners sharing port 80 (SO_REUSEPORT): two sockets, two inodes
        "   0: 0100007F:0050 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 5001 1 0 100 0 0 10 0\n"
        "   1: 0100007F:0050 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 5002 1 0 100 0 0 10 0\n"
        // a closing connection no process holds (inode 0), met again further on
        "   2: 0200007F:9C40 0100007F:0050 05 00000000:00000000 00:00000000 00000000     0        0 0 3 0\n"
        "   3: 0100007F:0050 0200007F:9C41 01 00000000:00000000 00:00000000 00000000  1000        0 5003 1 0\n"
        "   4: 0200007F:9C40 0100007F:0050 05 00000000:00000000 00:00000000 00000000     0        0 0 3 0\n"
        // a line cut before its inode still counts
        "   5: 0200007F:9C42 0100007F:0050 01\n";
    const std::vector<TcpEndpointRow> rows = rowsOf(text);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].state, kTcpListening);
    EXPECT_EQ(rows[1].state, kTcpListening);
    EXPECT_EQ(rows[2].state, kTcpFinWait2);
    EXPECT_EQ(ntohs(static_cast<std::uint16_t>(rows[2].localPort)), 0x9C40);
    EXPECT_EQ(rows[3].state, kTcpEstablished);
    EXPECT_EQ(ntohs(static_cast<std::uint16_t>(rows[4].localPort)), 0x9C42);
}

constexpr const char* kHeader6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n";

std::string hex(const EndpointAddress& a) {
    std::string out;
    char byte[3];
    for (int i = 0; i < a.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02x", a.bytes[size_t(i)]);
        out += byte;
    }
    return out;
}

// tcp6 and udp6 write each address as four 32-bit words, each the word in
// memory printed as a number: on this machine's byte order.
TEST(ProcNetTable, SixTableAddressesAreFourWordsInHostOrder) {
    const std::string text = std::string(kHeader6) +
        // [::]:8099 listening
        "   0: 00000000000000000000000000000000:1FA3 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 7001 1 0 100 0 0 10 0\n"
        // fe80::1 port 44243, to fe80::2 port 54221, established
        "   1: 000080FE000000000000000001000000:ACD3 000080FE000000000000000002000000:D3CD 01 00000000:00000000 00:00000000 00000000     0        0 7002 1 0\n"
        // ::ffff:127.0.0.1 on both ends
        "   2: 0000000000000000FFFF00000100007F:1FA3 0000000000000000FFFF00000100007F:E254 01 00000000:00000000 00:00000000 00000000     0        0 7003 1 0\n"
        // lower-case digits: 2001:db8::1:0:0:1 to fd00::1
        "   3: b80d0120000000000000010001000000:0050 000000fd000000000000000001000000:9C40 06 00000000:00000000 00:00000000 00000000     0        0 0 3 0\n"
        // an IPv4 address beside an IPv6 one, a 31-digit address, a letter beyond hex: no rows
        "   4: 00000000000000000000000001000000:0050 0100007F:0050 01 00000000:00000000 00:00000000 00000000     0        0 7004 1\n"
        "   5: 0000000000000000000000000100000:0050 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 7005 1\n"
        "   6: 0000000000000000000000000G000000:0050 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 7006 1\n";
    const std::vector<TcpEndpointRow> rows = rowsOf(text);
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        std::uint32_t state;
        const char *local, *remote;
        unsigned localPort, remotePort;
    } expected[] = {
        {kTcpListening, "::", "::", 8099, 0},
        {kTcpEstablished, "fe80::1", "fe80::2", 44243, 54221},
        {kTcpEstablished, "::ffff:127.0.0.1", "::ffff:127.0.0.1", 8099, 57940},
        {kTcpTimeWait, "2001:db8::1:0:0:1", "fd00::1", 80, 40000},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        unsigned char local[16], remote[16];
        ASSERT_EQ(inet_pton(AF_INET6, expected[i].local, local), 1);
        ASSERT_EQ(inet_pton(AF_INET6, expected[i].remote, remote), 1);
        EXPECT_EQ(rows[i].state, expected[i].state) << i;
        EXPECT_EQ(hex(rows[i].localAddress), hex(EndpointAddress::ipv6(local))) << i;
        EXPECT_EQ(rows[i].localAddress, EndpointAddress::ipv6(local)) << i;
        EXPECT_EQ(rows[i].remoteAddress, EndpointAddress::ipv6(remote)) << i;
        EXPECT_EQ(ntohs(static_cast<std::uint16_t>(rows[i].localPort)), expected[i].localPort) << i;
        EXPECT_EQ(ntohs(static_cast<std::uint16_t>(rows[i].remotePort)), expected[i].remotePort) << i;
    }
    // IPv4 and IPv6 lines in one text each keep their family.
    const std::vector<TcpEndpointRow> both = rowsOf(std::string(kHeader) +
        "   0: 0100007F:0050 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 5001 1\n"
        "   1: 00000000000000000000000001000000:0050 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 5002 1\n");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].localAddress.family, AddressFamily::IPv4);
    EXPECT_EQ(both[0].localAddress, EndpointAddress(inet_addr("127.0.0.1")));
    EXPECT_EQ(both[1].localAddress.family, AddressFamily::IPv6);
    EXPECT_EQ(hex(both[1].localAddress), "00000000000000000000000000000001");
}

} // namespace
} // namespace corvane
