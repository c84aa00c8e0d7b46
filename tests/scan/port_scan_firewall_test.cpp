// The TCP scan against a firewall (nft, in the tests' own namespace): a
// port whose attempts are dropped is "filtered", not refused; a port whose
// first SYN is lost is still found open by the second try; and the
// terminal shows the difference and scans only the ports asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "loopback_namespace.h"
#include "probes/address.h"
#include "scan/port_tables.h"
#include "scan/tcp_port_scan.h"
#include "scan_recorder.h"
#include "support/cli_runner.h"
#include "support/shell_output.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

constexpr int kRefused = 7100, kDropped = 7101, kFirstSynLost = 7102;

// The firewall of the namespace: every SYN to kDropped is dropped, and the
// first one to kFirstSynLost (a quota of 100 bytes lets one 60-byte SYN
// match). Loaded afresh for each scan, so each scan loses its first SYN.
class Firewall {
public:
    bool load() {
        unload();
        test::TempDir dir;
        const std::string path = (dir / "rules.nft").string();
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f) return false;
        std::fprintf(f,
                     "table inet corvane_scan_test {\n"
                     "  chain input {\n"
                     "    type filter hook input priority 0; policy accept;\n"
                     "    tcp dport %d tcp flags & (syn | ack) == syn drop\n"
                     "    tcp dport %d tcp flags & (syn | ack) == syn quota until 100 bytes drop\n"
                     "  }\n"
                     "}\n",
                     kDropped, kFirstSynLost);
        std::fclose(f);
        int status = -1;
        test::shellOutput("nft -f '" + path + "'", &status);
        loaded_ = status == 0;
        return loaded_;
    }
    void unload() {
        if (loaded_) test::shellOutput("nft delete table inet corvane_scan_test");
        loaded_ = false;
    }
    ~Firewall() { unload(); }

private:
    bool loaded_ = false;
};

#define REQUIRE_FIREWALL(fw)                                                   \
    do {                                                                       \
        REQUIRE_PRIVATE_LOOPBACK();                                            \
        if (!(fw).load()) GTEST_SKIP() << "needs nft (Debian's nftables)";     \
    } while (0)

std::vector<PortResult> scan(std::chrono::milliseconds timeout) {
    test::RecordingSink sink;
    TcpPortScan engine;
    TcpScanOptions options;
    options.ports = {kRefused, kDropped, kFirstSynLost};
    options.connectTimeout = timeout;
    EXPECT_TRUE(engine.start("127.0.0.1", options, sink, 1));
    EXPECT_TRUE(sink.waitFinished(1, 0));
    std::vector<PortResult> results;
    for (const auto& r : sink.tcp) results.push_back(r.result);
    std::sort(results.begin(), results.end(), [](auto& a, auto& b) { return a.port < b.port; });
    return results;
}

TEST(TcpScanFirewall, SilenceIsFilteredAndALostSynIsTriedAgain) {
    Firewall firewall;
    REQUIRE_FIREWALL(firewall);
    test::TcpListener open(kFirstSynLost);
    EXPECT_EQ(scan(kAdaptiveTimeout), (std::vector<PortResult>{{kRefused, kProbeFailed, false},
                                                               {kDropped, kProbeFailed, true},
                                                               {kFirstSynLost, kProbeOpen, false}}));
    // A fixed time-out tries once, as the platform's connect does: the lost
    // SYN hides the open port (well within the kernel's own 1 s resend).
    ASSERT_TRUE(firewall.load());
    EXPECT_EQ(scan(300ms), (std::vector<PortResult>{{kRefused, kProbeFailed, false},
                                                   {kDropped, kProbeFailed, true},
                                                   {kFirstSynLost, kProbeFailed, true}}));
}

std::set<std::string> lines(const std::string& text) {
    std::set<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.insert(line);
    return result;
}

TEST(TcpScanFirewall, TerminalTellsFilteredFromClosedOverTheChosenPorts) {
    Firewall firewall;
    REQUIRE_FIREWALL(firewall);
    test::TcpListener open(kFirstSynLost);
    const std::string ports = std::to_string(kRefused) + "-" + std::to_string(kFirstSynLost);
    const std::string desc = trimBlanks(std::string(TcpPortDesc(kFirstSynLost)));
    test::CliResult run = test::runCli({"scan", "127.0.0.1", "--tcp", "--closed", "--ports", ports});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lines(run.out), (std::set<std::string>{"tcp 7100 Close", "tcp 7101 Filtered",
                                                     "tcp 7102 Open " + desc}));
    ASSERT_TRUE(firewall.load());
    run = test::runCli({"scan", "127.0.0.1", "--tcp", "--closed", "--json", "--ports", "7101"});
    EXPECT_EQ(run.out, "[\n{\"proto\":\"tcp\",\"port\":7101,\"state\":\"Filtered\",\"desc\":\"\",\"family\":\"ipv4\"}\n]\n");
    // Without --closed only open ports are listed, silent or not.
    run = test::runCli({"scan", "127.0.0.1", "--tcp", "--ports", "7100,7101", "--timeout", "200"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

// A host text with a "/" tail resolves to an address text the engines
// cannot use: the scan is refused before it starts, and no port is listed.
TEST(TcpScanFirewall, HostTextWithATailIsRefusedInTheTerminal) {
    for (const char* host : {"127.0.0.1/x", "localhost/abc"}) {
        test::CliResult run = test::runCli({"scan", host, "--closed", "--ports", "1-2,7"});
        EXPECT_EQ(run.status, 1) << host;
        EXPECT_EQ(run.out, "") << host;
    }
    EXPECT_EQ(test::runCli({"scan", "127.0.0.1", "--ports", "9-8"}).status, 2);
    EXPECT_EQ(test::runCli({"scan", "127.0.0.1", "--ports", "1,,2"}).status, 2);
    EXPECT_EQ(test::runCli({"scan", "127.0.0.1", "--ports", "65536"}).status, 2);
}

} // namespace
} // namespace corvane
