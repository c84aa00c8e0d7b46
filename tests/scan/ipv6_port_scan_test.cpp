// The all-port scans of IPv6 hosts in this binary's own network namespace:
// ::1, and unique-local addresses on a veth link of the namespace.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "loopback_namespace.h"
#include "platform/desktop.h"
#include "probes/tcp_probe.h"
#include "scan/all_port_scan.h"
#include "scan/port_report.h"
#include "scan/udp_port_scan.h"
#include "scan_recorder.h"
#include "support/cli_runner.h"
#include "support/ipv6_link.h"
#include "support/netns.h"
#include "support/temp_dir.h"
#include "support/test_doubles.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::RecordingSink;
using test::TcpListener;
using test::UdpResponder;

constexpr const char* kLinkAddress = "fd00:5ca::1";

// The namespace's IPv6 link, made once for every test that needs it.
bool haveIPv6Link() {
    static const bool made = test::inPrivateLoopback() && test::addIPv6Link("cvs6", {kLinkAddress});
    return made;
}

#define REQUIRE_IPV6_LINK()                                                       \
    do {                                                                          \
        REQUIRE_PRIVATE_LOOPBACK();                                               \
        if (!haveIPv6Link()) GTEST_SKIP() << "needs iproute2's ip to make a link"; \
    } while (0)

// Every TCP port of the host: the listeners' ports open, no other port listed.
TEST(IPv6PortScan, TcpFindsExactlyTheListenersOfEachAddress) {
    REQUIRE_IPV6_LINK();
    struct Case {
        const char* bound;  // where the listeners are
        const char* host;   // the host box
    };
    const Case cases[] = {{"::1", "::1"}, {kLinkAddress, "[fd00:5ca::1]"}};
    for (const Case& c : cases) {
        TcpListener a(c.bound, 0), b(c.bound, 8080);
        TcpListener elsewhere("127.0.0.1", 8081); // the other family's: not this host's
        ASSERT_GE(a.fd(), 0) << c.bound;
        ASSERT_GE(b.fd(), 0) << c.bound;
        RecordingSink sink;
        AllPortScanRequest request = test::hostRequest(c.host);
        request.udp = false;
        AllPortScan scan(sink);
        const std::uint64_t run = scan.start(request);
        ASSERT_NE(run, 0u) << c.host;
        ASSERT_TRUE(sink.waitFinished(1, 0)) << c.host;
        EXPECT_EQ(sink.openTcpPorts(run), (std::set<int>{a.port(), 8080})) << c.host;
        EXPECT_EQ(sink.tcp.size(), 65536u) << c.host;
        for (const test::Report& r : sink.tcp) ASSERT_NE(r.result.code, kProbeBadAddress) << c.host;
    }
}

// An answering UDP port is open; a closed one is refused by ICMPv6 port
// unreachable, which ends its wait long before the reply wait runs out.
TEST(IPv6PortScan, UdpOpenAnswersAndClosedByPortUnreachable) {
    REQUIRE_IPV6_LINK();
    for (const char* host : {"::1", kLinkAddress}) {
        UdpResponder echo(host, 0, 1), silent(host, 0, -1);
        const int closed = [host] {
            UdpResponder gone(host, 0, -1);
            return gone.port();
        }();
        const std::vector<int> ports{closed, echo.port()};
        std::vector<PortResult> results;
        UdpWindowOptions options;
        options.replyWait = 30s;
        options.tries = 1;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(probeUdpPorts(*NetAddress::parse(host), {std::min(closed, echo.port()), std::max(closed, echo.port())},
                                  options, [&](PortResult r) { results.push_back(r); }));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 15s) << host << ": the refusal ended the wait";
        std::set<std::pair<int, int>> got;
        for (const PortResult& r : results) got.insert({r.port, r.code});
        EXPECT_EQ(got, (std::set<std::pair<int, int>>{{closed, kProbeFailed}, {echo.port(), kProbeOpen}})) << host;

        // The same through the scan and the probe of one port.
        EXPECT_EQ(ProbeUdpPort(echo.port(), host, {}, 2s), kProbeOpen) << host;
        EXPECT_EQ(ProbeUdpPort(silent.port(), host, {}, 300ms), kProbeFailed) << host;
        RecordingSink sink;
        UdpPortScan scan;
        UdpScanOptions scanOptions;
        scanOptions.ports = {closed, echo.port(), silent.port()};
        scanOptions.replyWait = 500ms;
        scan.start(host, scanOptions, sink, 7);
        ASSERT_TRUE(sink.waitFinished(0, 1));
        EXPECT_EQ(sink.openUdpPorts(7), std::set<int>{echo.port()}) << host;
        EXPECT_EQ(sink.udp.size(), 3u) << host;
    }
}

// port.log keeps its lines; the IPv6 text stands where the address does.
TEST(IPv6PortScan, PortLogCarriesTheIPv6Text) {
    REQUIRE_IPV6_LINK();
    TcpListener ssh("::1", 22);
    UdpResponder echo("::1", 7, 1);
    RecordingSink sink;
    AllPortScan scan(sink);
    AllPortScanRequest request = test::hostRequest("::1");
    request.tcpOptions.ports = {21, 22, 23};
    request.udpOptions.ports = {7, 9};
    ASSERT_NE(scan.start(request), 0u);
    ASSERT_TRUE(sink.waitFinished(1, 1));
    PortScanLists lists;
    for (const auto& r : sink.tcp) lists.showTcpResult(r.result.port, r.result.code);
    for (const auto& r : sink.udp) lists.showUdpResult(r.result.port, r.result.code);
    const SystemTime now = std::chrono::system_clock::now();
    EXPECT_EQ(formatPortReport("::1", lists.tcpRows(), lists.udpRows(), now),
              "Date and Time:" + shortDate(now) + " " + longTime(now) +
                  " \r\n\r\nIP:::1\r\n\r\nTcp Port Report\r\nTcpPort,Desc,Service(Default)\r\n\r\n"
                  "22,Open,SSH Remote Login Protocol\r\n\r\nTotal(Tcp Port):1\r\n\r\n\r\n\r\n\r\n"
                  "Udp Port Report\r\nUdpPort,Desc,Service(Default)\r\n7,Open, Echo \r\n\r\nTotal(Udp Port):1\r\n");
}

// The terminal takes IPv6 everywhere: literals, brackets, names; the JSON
// rows name the family.
TEST(IPv6PortScan, TerminalScansIPv6Hosts) {
    REQUIRE_IPV6_LINK();
    TcpListener v6("::1", 5000);
    UdpResponder echo6("::1", 7, 1);
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"scan", "::1", "--udp", "--ports", "7,9"}, "udp 7 Open  Echo \n"},
        {{"scan", "[::1]", "--tcp", "--ports", "4999-5001"}, "tcp 5000 Open \n"},
        {{"scan", "::1", "--tcp", "--ports", "5000", "--json"},
         "[\n{\"proto\":\"tcp\",\"port\":5000,\"state\":\"Open\",\"desc\":\"\",\"family\":\"ipv6\"}\n]\n"},
        {{"scan", "::1", "--tcp", "--ports", "5000", "--json", "-4"},
         "[\n{\"proto\":\"tcp\",\"port\":5000,\"state\":\"Open\",\"desc\":\"\",\"family\":\"ipv6\"}\n]\n"},
    };
    for (const Case& c : cases) {
        const auto run = test::runCli(c.args);
        EXPECT_EQ(run.out, c.out) << c.args[1] << " " << c.args[2] << " " << run.err;
        EXPECT_EQ(run.status, 0) << c.args[1];
    }
}

// A name of both families: -6 scans its IPv6 address, -4 its IPv4 one.
TEST(IPv6PortScan, TerminalTakesTheFamilyOfDashFourOrSix) {
    const auto result = test::inNetworkNamespace([] {
        if (!test::useHostsFile("127.0.0.1 dual.test\n::1 dual.test\n")) return std::string("no hosts file");
        TcpListener v6("::1", 5000);
        std::string out;
        for (const char* family : {"-6", "-4"})
            out += test::runCli({"scan", family, "dual.test", "--tcp", "--ports", "5000", "--json"}).out + "|";
        return out;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    if (*result == "no hosts file") GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(*result,
              "[\n{\"proto\":\"tcp\",\"port\":5000,\"state\":\"Open\",\"desc\":\"\",\"family\":\"ipv6\"}\n]\n|[]\n|");
}

} // namespace
} // namespace corvane
