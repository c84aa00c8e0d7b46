// corvane-cli netstat inside a network namespace of the test's own, holding
// the IPv4 and IPv6 sockets of dual_stack_sockets.h: both families listed,
// and an address column as wide as its widest address, so the port column
// stays in line.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/cli_runner.h"
#include "support/dual_stack_sockets.h"
#include "support/netns.h"

using namespace corvane::test;

namespace {

std::string padded(std::string text, size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

TEST(CliNetstat, BothFamiliesListedColumnsInLine) {
    const auto result = inNetworkNamespace([]() -> std::string {
        DualStackSockets sockets;
        if (!sockets.error().empty()) return "setup failed: " + sockets.error();
        // A UDP socket on an address longer than an IPv4 one in the sheet's text.
        if (std::system("ip addr add fd00::1234:5678:9abc:def0/64 dev cv0 nodad") != 0) return "ip addr failed";
        const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 at{};
        at.sin6_family = AF_INET6;
        at.sin6_port = htons(5006);
        ::inet_pton(AF_INET6, "fd00::1234:5678:9abc:def0", &at.sin6_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return "bind failed";
        const std::string udp = runCli({"netstat", "udp"}).printed();
        const std::string tcp = runCli({"netstat", "tcp"}).printed();
        ::close(fd);
        return udp + '\x1e' + tcp;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    const size_t mark = result->find('\x1e');
    ASSERT_NE(mark, std::string::npos) << *result;
    const std::string udp = result->substr(0, mark), tcp = result->substr(mark + 1);

    // The long address widens its column, and the ports stay in line.
    std::string expectedUdp = padded("LOCAL IP", 25) + "  PORT\n";
    for (auto [address, port] : {std::pair{"127.  0.  0.  1", "5001"}, {"::", "5002"}, {"::", "5003"},
                                 {"::1", "5004"}, {"fd00::1", "DNS "}, {"fd00::1234:5678:9abc:def0", "5006"},
                                 {"fe80::1%cv0", "5005"}})
        expectedUdp += padded(address, 25) + "  " + port + "\n";
    EXPECT_EQ(udp, expectedUdp);

    // No TCP address is wider than an IPv4 one: the columns keep their IPv4 width.
    const std::string header = "LOCAL IP         PORT      REMOTE  IP       PORT      STATE\n";
    ASSERT_EQ(tcp.substr(0, header.size()), header) << tcp;
    for (const char* row : {
             "127.  0.  0.  1  8099      127.  0.  0.  1  40002     established\n",
             "::               8099      ::               LOOPBACK  listening\n",
             "::1              40003     ::1              8099      established\n",
             "fd00::2          40005     fd00::1          HTTP      fin_wait2\n",
             "fe80::2%cv1      40006     fe80::1%cv1      8096      established\n",
         })
        EXPECT_NE(tcp.find(row), std::string::npos) << row << "in\n" << tcp;
    // Every socket of the namespace has its line.
    EXPECT_EQ(std::count(tcp.begin(), tcp.end(), '\n'), 1 + 17) << tcp;
}

} // namespace
