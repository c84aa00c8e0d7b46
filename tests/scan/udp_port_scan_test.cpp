// One UDP probe against real responders: what counts as open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "loopback_namespace.h"
#include "probes/tcp_probe.h"
#include "scan/udp_port_scan.h"
#include "scan_recorder.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::UdpResponder;

TEST(ProbeUdpPort, AnyDatagramBackMeansOpen) {
    REQUIRE_PRIVATE_LOOPBACK();
    UdpResponder oneByte(0, 1), empty(0, 0), longer(0, 512), silent(0, -1);
    const int closed = [] {
        UdpResponder gone(0, -1);
        return gone.port();
    }();
    struct Case {
        const char* what;
        int port;
        std::string address;
        int code;
    };
    const Case cases[] = {
        {"one-byte reply", oneByte.port(), "127.0.0.1", kProbeOpen},
        {"empty reply", empty.port(), "127.0.0.1", kProbeOpen},
        {"reply longer than the buffer", longer.port(), " 127.0.0.1 ", kProbeOpen},
        {"no reply within the wait", silent.port(), "127.0.0.1", kProbeFailed},
        {"refused", closed, "127.0.0.1", kProbeFailed},
        {"not a dotted address", oneByte.port(), "localhost", kProbeBadAddress},
    };
    for (const Case& c : cases) EXPECT_EQ(ProbeUdpPort(c.port, c.address, {}, 300ms), c.code) << c.what;
    EXPECT_GE(silent.received.load(), 1);
}

TEST(ProbeUdpPort, ARefusalEndsTheWaitAtOnce) {
    REQUIRE_PRIVATE_LOOPBACK();
    const int closed = [] {
        UdpResponder gone(0, -1);
        return gone.port();
    }();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ProbeUdpPort(closed, "127.0.0.1", {}, 20s), kProbeFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// Datagrams that come after the answer (a second reply, a reply after the
// wait) must not count for the ports probed next, here a silent one.
TEST(UdpPortScan, LateDatagramsCountForNoOtherPort) {
    REQUIRE_PRIVATE_LOOPBACK();
    for (const auto& [replies, delay] : {std::pair{3, 0ms}, std::pair{1, 300ms}}) {
        UdpResponder talkative(0, 1, replies, delay);
        const int first = talkative.port();
        UdpResponder silent(first + 1, -1);
        test::RecordingSink sink;
        UdpPortScan scan;
        UdpScanOptions options;
        options.firstPort = first;
        options.lastPort = std::min(first + 5, 65535);
        options.replyWait = 200ms;
        ASSERT_TRUE(scan.start("127.0.0.1", options, sink, 1));
        ASSERT_TRUE(sink.waitFinished(0, 1));
        const std::set<int> expected = delay.count() ? std::set<int>{} : std::set<int>{first};
        EXPECT_EQ(sink.openUdpPorts(1), expected) << replies << " replies after " << delay.count() << " ms";
        EXPECT_EQ(sink.udp.size(), static_cast<size_t>(options.lastPort - first + 1));
    }
}

// finish(): no port is probed after it, but the probe in flight waits its
// usual reply window, here for a late answer, and is reported before the
// run's last report. One port in flight at a time, so "after" is plain.
TEST(UdpPortScan, FinishLetsTheProbeInFlightWaitForItsReply) {
    REQUIRE_PRIVATE_LOOPBACK();
    UdpResponder slow(0, 1, 1, 300ms);
    const int first = slow.port();
    test::RecordingSink sink;
    UdpPortScan scan;
    UdpScanOptions options;
    options.ports = {first, first + 1, first + 2};
    options.replyWait = 2000ms;
    options.maxInFlight = 1;
    ASSERT_TRUE(scan.start("127.0.0.1", options, sink, 6));
    for (int i = 0; i < 500 && slow.received == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(slow.received, 1);
    scan.finish();
    ASSERT_TRUE(sink.waitFinished(0, 1, 10s));
    scan.wait();
    EXPECT_FALSE(scan.running());
    ASSERT_EQ(sink.udp.size(), 1u);
    EXPECT_EQ(sink.udp[0].result, (PortResult{first, kProbeOpen}));
    EXPECT_EQ(sink.udpDone, (std::vector<std::pair<std::uint64_t, bool>>{{6, true}}));
    EXPECT_TRUE(sink.udpCompletedRuns.empty());
    EXPECT_EQ(sink.order.back(), "udp finished") << "nothing after the last report";
}

// Many ports in flight at once: silent, answering, answering only the
// second datagram, and refused, mixed. Each gets the result one port at a
// time would give it, a silent port hears exactly two datagrams (a slow
// answerer may hear two as well: its second try is no fault), and the
// results arrive in port order though they end in another.
TEST(UdpPortScan, PortsInFlightTogetherKeepTheirOwnAnswersAndPortOrder) {
    REQUIRE_PRIVATE_LOOPBACK();
    UdpResponder silentA(0, -1), silentB(0, -1), echo(0, 1), secondTry(0, 1, 1, 0ms, 1), slowEcho(0, 1, 1, 150ms);
    const int refused = [] {
        UdpResponder gone(0, -1);
        return gone.port();
    }();
    test::RecordingSink sink;
    UdpPortScan scan;
    UdpScanOptions options;
    options.ports = {silentA.port(), silentB.port(), echo.port(), secondTry.port(), slowEcho.port(), refused};
    options.replyWait = 400ms;
    ASSERT_TRUE(scan.start("127.0.0.1", options, sink, 3));
    ASSERT_TRUE(sink.waitFinished(0, 1, 20s));
    std::vector<int> order;
    for (const auto& r : sink.udp) order.push_back(r.result.port);
    std::vector<int> sorted = options.ports;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(order, sorted);
    EXPECT_EQ(sink.openUdpPorts(3), (std::set<int>{echo.port(), secondTry.port(), slowEcho.port()}));
    EXPECT_EQ(silentA.received.load(), 2);
    EXPECT_EQ(silentB.received.load(), 2);
    EXPECT_EQ(secondTry.received.load(), 2);
    EXPECT_EQ(sink.udpCompletedRuns, (std::vector<std::uint64_t>{3}));
}

// Scanning this machine over the range its own probe sockets are given:
// one probe landing on another probe's socket is no answer.
TEST(UdpPortScan, OurOwnSocketsAreNoAnswers) {
    REQUIRE_PRIVATE_LOOPBACK();
    const char* rangeFile = "/proc/sys/net/ipv4/ip_local_port_range";
    std::string saved;
    {
        std::ifstream in(rangeFile);
        std::getline(in, saved);
    }
    {
        std::ofstream out(rangeFile);
        out << "41000 41063\n";
        if (!out.flush()) GTEST_SKIP() << "cannot narrow this namespace's local port range";
    }
    test::RecordingSink sink;
    UdpPortScan scan;
    UdpScanOptions options;
    options.firstPort = 41000;
    options.lastPort = 41063;
    options.replyWait = 200ms;
    options.maxInFlight = 32;
    ASSERT_TRUE(scan.start("127.0.0.1", options, sink, 4));
    const bool finished = sink.waitFinished(0, 1, 30s);
    std::ofstream(rangeFile) << saved << "\n";
    ASSERT_TRUE(finished);
    EXPECT_EQ(sink.udp.size(), 64u);
    EXPECT_EQ(sink.openUdpPorts(4), std::set<int>{});
}

} // namespace
} // namespace corvane
