// Both scans through the page's Start and Stop, against listeners and
// responders on the namespace's own loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>

#include "loopback_namespace.h"
#include "scan/all_port_scan.h"
#include "scan/port_scan_lists.h"
#include "scan/port_tables.h"
#include "scan_recorder.h"
#include "support/test_doubles.h"

namespace corvane {
namespace {

using test::RecordingSink;
using test::Report;
using test::TcpListener;
using test::UdpResponder;

TEST(AllPortScan, ListsExactlyTheOpenPortsOfBothProtocols) {
    REQUIRE_PRIVATE_LOOPBACK();
    TcpListener ssh(22), ftp(21), commplex(5000), ephemeral;
    UdpResponder echo(7, 1), longReply(0, 100), emptyReply(5000, 0), silent(0, -1);
    const size_t descriptorsBefore = test::openDescriptors();
    RecordingSink sink;
    {
        AllPortScan scan(sink);
        const std::uint64_t run = scan.start(test::hostRequest("127.0.0.1"));
        ASSERT_NE(run, 0u);
        EXPECT_TRUE(scan.portScanStarted());
        ASSERT_TRUE(sink.waitFinished(1, 1));

        EXPECT_EQ(sink.openTcpPorts(run), (std::set<int>{21, 22, 5000, ephemeral.port()}));
        EXPECT_EQ(sink.openUdpPorts(run), (std::set<int>{7, 5000, longReply.port()}));
        EXPECT_GE(silent.received.load(), 1);

        // Every port exactly once; UDP in port order, TCP in whatever order the probes finished.
        ASSERT_EQ(sink.tcp.size(), 65536u);
        ASSERT_EQ(sink.udp.size(), 65536u);
        std::set<int> tcpPorts;
        for (const Report& r : sink.tcp) tcpPorts.insert(r.result.port);
        EXPECT_EQ(tcpPorts.size(), 65536u);
        for (int port = 0; port < 65536; ++port) ASSERT_EQ(sink.udp[port].result.port, port);
        EXPECT_GT(sink.tcpBatches, 1u);
        EXPECT_LT(sink.tcpBatches, 65536u) << "results come in batches";

        EXPECT_EQ(sink.tcpLastRuns, std::vector<std::uint64_t>{run});
        EXPECT_EQ(sink.udpCompletedRuns, std::vector<std::uint64_t>{run});
        EXPECT_EQ(sink.tcpDone, (std::vector<std::pair<std::uint64_t, bool>>{{run, false}}));
        EXPECT_EQ(sink.udpDone, (std::vector<std::pair<std::uint64_t, bool>>{{run, false}}));

        // The lists, fed in arrival order, show the rows with their descriptions.
        PortScanLists lists;
        for (const Report& r : sink.tcp) lists.showTcpResult(r.result.port, r.result.code);
        lists.showTcpLastPort();
        for (const Report& r : sink.udp) lists.showUdpResult(r.result.port, r.result.code);
        EXPECT_EQ(lists.tcpProgress(), "65535");
        EXPECT_EQ(lists.udpProgress(), "65535");
        std::set<std::pair<int, std::string>> tcpRows, udpRows;
        for (const PortRow& row : lists.tcpRows()) tcpRows.insert({row.port, row.desc});
        for (const PortRow& row : lists.udpRows()) udpRows.insert({row.port, row.desc});
        EXPECT_EQ(tcpRows, (std::set<std::pair<int, std::string>>{{21, "File Transfer [Control](FTP)"},
                                                                    {22, "SSH Remote Login Protocol"},
                                                                    {5000, ""},
                                                                    {ephemeral.port(), ""}}))
            << "ephemeral " << ephemeral.port();
        EXPECT_EQ(udpRows, (std::set<std::pair<int, std::string>>{
                               {7, " Echo "}, {5000, "   "}, {longReply.port(), std::string(UdpPortDesc(longReply.port()))}}));
    }

    EXPECT_EQ(test::openDescriptors(), descriptorsBefore);
}

TEST(AllPortScan, HostThatDoesNotResolveStartsNothing) {
    RecordingSink sink;
    AllPortScan scan(sink);
    HostTextFault fault = HostTextFault::None;
    EXPECT_EQ(scan.start(test::hostRequest("999.1.1.1"), &fault), 0u);
    EXPECT_EQ(fault, HostTextFault::Unresolved);
    EXPECT_FALSE(scan.tcpRunning());
    EXPECT_FALSE(scan.udpRunning());
    EXPECT_FALSE(scan.portScanStarted());
}

// "127.0.0.1/x" resolves to itself and "localhost/abc" to "127.0.0.1/abc":
// texts the engines cannot use. Rather than a scan that lists every port
// closed without probing one, the start refuses it (the front end says
// "Input error!") and starts nothing.
TEST(AllPortScan, HostTextWithASlashTailIsAnInputError) {
    for (const char* host : {"127.0.0.1/x", "localhost/abc"}) {
        RecordingSink sink;
        AllPortScan scan(sink);
        HostTextFault fault = HostTextFault::None;
        EXPECT_EQ(scan.start(test::hostRequest(host), &fault), 0u) << host;
        EXPECT_EQ(fault, HostTextFault::Unresolved) << host;
        EXPECT_FALSE(scan.tcpRunning());
        EXPECT_FALSE(scan.udpRunning());
        EXPECT_FALSE(scan.portScanStarted());
        EXPECT_TRUE(sink.tcp.empty());
        EXPECT_TRUE(sink.udp.empty());
    }
}

TEST(AllPortScan, SecondStartLeavesNoReportOfTheCancelledRun) {
    REQUIRE_PRIVATE_LOOPBACK();
    TcpListener low(1000), high(60000);
    RecordingSink sink;
    AllPortScan scan(sink);
    std::atomic<int> batches{0};
    sink.onTcpBatch = [&](const std::vector<PortResult>&) { ++batches; };

    AllPortScanRequest request = test::hostRequest("127.0.0.1");
    request.udp = false;
    const std::uint64_t first = scan.start(request);
    while (batches.load() < 3) std::this_thread::yield();
    const std::uint64_t second = scan.start(request); // cancels the first
    ASSERT_NE(second, first);
    EXPECT_EQ(scan.current(), second);
    ASSERT_TRUE(sink.waitFinished(2, 0));

    // Once the second Start returned, nothing of the first run came in.
    size_t firstOfSecond = 0;
    while (firstOfSecond < sink.tcp.size() && sink.tcp[firstOfSecond].run == first) ++firstOfSecond;
    for (size_t i = firstOfSecond; i < sink.tcp.size(); ++i) ASSERT_EQ(sink.tcp[i].run, second) << i;
    EXPECT_LT(firstOfSecond, 65536u);
    EXPECT_EQ(sink.tcpDone.front(), (std::pair<std::uint64_t, bool>{first, true}));
    EXPECT_EQ(sink.tcpDone.back(), (std::pair<std::uint64_t, bool>{second, false}));
    EXPECT_EQ(sink.tcpLastRuns, std::vector<std::uint64_t>{second});
    EXPECT_EQ(sink.openTcpPorts(second), (std::set<int>{1000, 60000}));
}

TEST(AllPortScan, StopReturnsWithEveryDescriptorClosed) {
    REQUIRE_PRIVATE_LOOPBACK();
    TcpListener listener;
    UdpResponder silent(0, -1);
    const size_t before = test::openDescriptors();
    RecordingSink sink;
    AllPortScan scan(sink);
    std::atomic<int> batches{0};
    sink.onTcpBatch = [&](const std::vector<PortResult>&) { ++batches; };
    AllPortScanRequest request = test::hostRequest("127.0.0.1");
    request.udpOptions.firstPort = silent.port(); // the UDP scan sits in its reply wait
    const std::uint64_t run = scan.start(request);
    while (batches.load() < 2 || silent.received.load() < 1) std::this_thread::yield();
    scan.cancel();

    EXPECT_FALSE(scan.tcpRunning());
    EXPECT_FALSE(scan.udpRunning());
    EXPECT_NE(scan.current(), run);
    EXPECT_EQ(test::openDescriptors(), before);
    EXPECT_TRUE(sink.tcpLastRuns.empty());
    EXPECT_TRUE(sink.udp.empty()) << "the abandoned probe is not reported";
    EXPECT_EQ(sink.tcpDone, (std::vector<std::pair<std::uint64_t, bool>>{{run, true}}));
    EXPECT_EQ(sink.udpDone, (std::vector<std::pair<std::uint64_t, bool>>{{run, true}}));
}

TEST(AllPortScan, BothBoxesUncheckedStartsNoScan) {
    RecordingSink sink;
    AllPortScan scan(sink);
    AllPortScanRequest request = test::hostRequest("127.0.0.1");
    request.tcp = request.udp = false;
    EXPECT_NE(scan.start(request), 0u);
    EXPECT_TRUE(scan.portScanStarted());
    scan.cancel();
    EXPECT_TRUE(sink.tcp.empty());
    EXPECT_TRUE(sink.udp.empty());
    EXPECT_TRUE(sink.tcpDone.empty());
}

// With the kernel's ephemeral ports narrowed to the two scanned ports, a
// probe's own port often equals its target: the connect or datagram meets
// itself, which is no open port.
TEST(AllPortScan, AProbePairedWithItselfIsNotAnOpenPort) {
    REQUIRE_PRIVATE_LOOPBACK();
    {
        std::ofstream range("/proc/sys/net/ipv4/ip_local_port_range");
        range << "40000 40001\n";
    }
    RecordingSink sink;
    AllPortScan scan(sink);
    AllPortScanRequest request = test::hostRequest("127.0.0.1");
    request.tcpOptions.firstPort = request.udpOptions.firstPort = 40000;
    request.tcpOptions.lastPort = request.udpOptions.lastPort = 40001;
    request.udpOptions.replyWait = std::chrono::milliseconds(200);
    for (size_t round = 1; round <= 20; ++round) {
        const std::uint64_t run = scan.start(request);
        ASSERT_TRUE(sink.waitFinished(round, round));
        EXPECT_TRUE(sink.openTcpPorts(run).empty()) << "round " << round;
        EXPECT_TRUE(sink.openUdpPorts(run).empty()) << "round " << round;
    }
    EXPECT_EQ(sink.tcp.size(), 40u);
    EXPECT_EQ(sink.udp.size(), 40u);
    std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << "32768 60999\n";
}

// A process allowed 64 descriptors still sweeps every port and finds the
// open ones; it probes fewer ports at once instead of counting ports closed
// for want of a socket.
TEST(AllPortScan, FinishesWithinSixtyFourDescriptors) {
    REQUIRE_PRIVATE_LOOPBACK();
    TcpListener a, b(80), c(65535);
    const std::set<int> expected{a.port(), 80, 65535};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(3);
        RecordingSink sink;
        AllPortScan scan(sink);
        AllPortScanRequest request = test::hostRequest("127.0.0.1");
        request.udp = false;
        if (scan.start(request) == 0 || !sink.waitFinished(1, 0)) ::_exit(4);
        if (sink.tcp.size() != 65536) ::_exit(5);
        ::_exit(sink.openTcpPorts(1) == expected ? 0 : 6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the scan crashed, signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace corvane
