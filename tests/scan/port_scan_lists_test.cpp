// The page's lists and progress boxes as results come in.
#include <gtest/gtest.h>

#include "scan/port_scan_lists.h"

namespace corvane {
namespace {

TEST(PortScanLists, ProgressBoxesAndFilter) {
    PortScanLists lists;
    // TCP results arrive out of order; the box keeps the highest port.
    const std::pair<int, int> tcp[] = {{22, 1}, {0, -1}, {700, -3}, {21, 1}, {5000, 1}, {80, -2}};
    const char* tcpProgress[] = {"22", "22", "700", "700", "5000", "5000"};
    for (size_t i = 0; i < std::size(tcp); ++i) {
        lists.showTcpResult(tcp[i].first, tcp[i].second);
        EXPECT_EQ(lists.tcpProgress(), tcpProgress[i]) << i;
    }
    // The rows in port order, not in the order the probes ended.
    EXPECT_EQ(lists.tcpRows(), (std::vector<PortRow>{{21, true, "File Transfer [Control](FTP)"},
                                                      {22, true, "SSH Remote Login Protocol"},
                                                      {5000, true, ""}}));
    lists.showTcpLastPort();
    EXPECT_EQ(lists.tcpProgress(), "65535");
    lists.showTcpResult(1000, -1); // a probe still in flight reports later
    EXPECT_EQ(lists.tcpProgress(), "65535");

    // UDP: the box follows every port; descriptions keep their blanks.
    for (int port = 5; port <= 8; ++port) lists.showUdpResult(port, port == 7 ? 1 : -1);
    lists.showUdpResult(5000, 1);
    EXPECT_EQ(lists.udpProgress(), "5000");
    const PortRow* late = lists.showUdpResult(6, 1);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->port, 6);
    EXPECT_EQ(lists.udpRows().size(), 3u);
    EXPECT_EQ(lists.udpRows()[0].port, 6);
    lists.clear();
    lists.showUdpResult(7, 1);
    lists.showUdpResult(5000, 1);
    EXPECT_EQ(lists.udpRows(), (std::vector<PortRow>{{7, true, " Echo "}, {5000, true, "   "}}));

    // Closed ports listed too, without a description; open ones left out.
    lists.clear();
    EXPECT_EQ(lists.tcpProgress(), "");
    EXPECT_TRUE(lists.tcpRows().empty());
    lists.listOpen = false;
    lists.listClosed = true;
    lists.showTcpResult(22, 1);
    lists.showTcpResult(23, -1);
    lists.showUdpResult(7, -1);
    EXPECT_EQ(lists.tcpRows(), (std::vector<PortRow>{{23, false, ""}}));
    EXPECT_EQ(lists.udpRows(), (std::vector<PortRow>{{7, false, ""}}));
    EXPECT_STREQ(lists.tcpRows()[0].state(), "Close");
}

} // namespace
} // namespace corvane
