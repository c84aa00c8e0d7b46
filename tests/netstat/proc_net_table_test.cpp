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

} // namespace
} // namespace corvane
