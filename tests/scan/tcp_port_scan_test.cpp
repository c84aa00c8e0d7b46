// The TCP scan engine alone: the cap on attempts in flight, the order in
// which ports are handed out, the connect time-out, and the "Tcp Port" box
// unchecked while the scan runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <set>
#include <thread>
#include <vector>

#include "loopback_namespace.h"
#include "probes/full_listener.h"
#include "scan/tcp_port_scan.h"
#include "scan_recorder.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::RecordingSink;
using test::TcpListener;

std::vector<PortResult> scanRange(int first, int last, int cap, unsigned loops) {
    RecordingSink sink;
    TcpPortScan scan;
    TcpScanOptions options;
    options.firstPort = first;
    options.lastPort = last;
    options.maxInFlight = cap;
    options.loops = loops;
    options.connectTimeout = 300ms;
    EXPECT_TRUE(scan.start("127.0.0.1", options, sink));
    EXPECT_TRUE(sink.waitFinished(1, 0));
    std::vector<PortResult> results;
    for (const auto& r : sink.tcp) results.push_back(r.result);
    return results;
}

TEST(TcpPortScan, NoMoreAttemptsInFlightThanTheCap) {
    REQUIRE_PRIVATE_LOOPBACK();
    FullListener silent;
    ASSERT_TRUE(silent.full) << "this kernel answers a full accept queue";
    const int first = silent.port();
    // One attempt at a time: the port that never answers holds up every later port.
    for (unsigned loops : {1u, 2u}) {
        auto results = scanRange(first, first + 20, 1, loops);
        ASSERT_EQ(results.size(), 21u);
        EXPECT_EQ(results.front(), (PortResult{first, kProbeFailed, true})) << loops << " loops";
    }
    // With room for two, the later ports are refused while it waits.
    auto results = scanRange(first, first + 20, 2, 2);
    ASSERT_EQ(results.size(), 21u);
    EXPECT_EQ(results.back(), (PortResult{first, kProbeFailed, true}));
    EXPECT_EQ(results.front(), (PortResult{first + 1, kProbeFailed, false})) << "refused, not silent";
}

TEST(TcpPortScan, UncheckingTcpPortPassesOverTheRemainingPorts) {
    REQUIRE_PRIVATE_LOOPBACK();
    TcpListener late(60000);
    RecordingSink sink;
    std::atomic<bool> checked{true};
    sink.onTcpBatch = [&](const std::vector<PortResult>&) { checked = false; };
    TcpPortScan scan;
    TcpScanOptions options;
    options.probeEnabled = [&] { return checked.load(); };
    ASSERT_TRUE(scan.start("127.0.0.1", options, sink, 7));
    ASSERT_TRUE(sink.waitFinished(1, 0));
    EXPECT_FALSE(scan.running());
    EXPECT_LT(sink.tcp.size(), 60000u);
    EXPECT_TRUE(sink.openTcpPorts(7).empty());
    EXPECT_EQ(sink.tcpLastRuns, std::vector<std::uint64_t>{7}) << "the last port is still handed out";
    EXPECT_EQ(sink.tcpDone, (std::vector<std::pair<std::uint64_t, bool>>{{7, false}}));
}

// Nothing is sent to a text that is not an address: each port gets -2 and
// the run ends as any other, in port order.
TEST(TcpPortScan, AnAddressThatIsNotDottedGivesMinusTwoForEveryPort) {
    RecordingSink sink;
    TcpPortScan scan;
    EXPECT_TRUE(scan.start("localhost", {}, sink, 3));
    ASSERT_TRUE(sink.waitFinished(1, 0));
    EXPECT_FALSE(scan.running());
    ASSERT_EQ(sink.tcp.size(), 65536u);
    for (int port = 0; port < 65536; ++port) ASSERT_EQ(sink.tcp[port].result, (PortResult{port, kProbeBadAddress}));
    EXPECT_EQ(sink.tcpLastRuns, std::vector<std::uint64_t>{3});
    EXPECT_EQ(sink.tcpDone, (std::vector<std::pair<std::uint64_t, bool>>{{3, false}}));
}

// A chosen list: only its ports, each once, the last one announced.
TEST(TcpPortScan, ScansTheChosenPortsOnly) {
    REQUIRE_PRIVATE_LOOPBACK();
    TcpListener a(1000), b(8080), outside(1001);
    RecordingSink sink;
    TcpPortScan scan;
    TcpScanOptions options;
    options.ports = {8080, 1000, 999, 8080, 70000};
    ASSERT_TRUE(scan.start("127.0.0.1", options, sink, 1));
    ASSERT_TRUE(sink.waitFinished(1, 0));
    std::set<int> ports;
    for (const auto& r : sink.tcp) ports.insert(r.result.port);
    EXPECT_EQ(ports, (std::set<int>{999, 1000, 8080}));
    EXPECT_EQ(sink.tcp.size(), 3u);
    EXPECT_EQ(sink.openTcpPorts(1), (std::set<int>{1000, 8080}));
    EXPECT_EQ(sink.tcpLastRuns, std::vector<std::uint64_t>{1});
}

// finish(): no port goes out after it, but the attempt in flight ends as it
// would have (here silent: its time-out, and with the adaptive one its
// second try) and is reported before the run's last report.
TEST(TcpPortScan, FinishLetsTheAttemptInFlightEndAndReportsIt) {
    REQUIRE_PRIVATE_LOOPBACK();
    for (const std::chrono::milliseconds timeout : {300ms, kAdaptiveTimeout}) {
        SCOPED_TRACE(timeout.count());
        FullListener silent;
    ASSERT_TRUE(silent.full) << "this kernel answers a full accept queue";
        const int port = silent.port();
        RecordingSink sink;
        std::atomic<bool> firstRows{false};
        sink.onTcpBatch = [&](const std::vector<PortResult>&) { firstRows = true; };
        TcpPortScan scan;
        TcpScanOptions options;
        // One at a time: the refused port first, then the silent one holds the only slot.
        options.ports = {port - 1, port, port + 1, port + 2};
        options.maxInFlight = 1;
        options.loops = 1;
        options.connectTimeout = timeout;
        ASSERT_TRUE(scan.start("127.0.0.1", options, sink, 4));
        for (int i = 0; i < 500 && !firstRows; ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(firstRows);
        scan.finish();
        ASSERT_TRUE(sink.waitFinished(1, 0, 10s));
        scan.wait();
        EXPECT_FALSE(scan.running());
        std::vector<PortResult> rows;
        for (const auto& r : sink.tcp) rows.push_back(r.result);
        EXPECT_EQ(rows, (std::vector<PortResult>{{port - 1, kProbeFailed, false}, {port, kProbeFailed, true}}));
        EXPECT_EQ(sink.tcpDone, (std::vector<std::pair<std::uint64_t, bool>>{{4, true}}));
        EXPECT_TRUE(sink.tcpLastRuns.empty()) << "the last port was never handed out";
        EXPECT_EQ(sink.order.back(), "tcp finished") << "nothing after the last report";
    }
}

} // namespace
} // namespace corvane
