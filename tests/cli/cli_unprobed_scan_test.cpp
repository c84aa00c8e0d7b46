// A scan that cannot open its sockets has not found closed ports: it says
// how many probes could not be made and why, and fails, instead of listing
// the ports as closed and succeeding.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace corvane {
namespace {

// Under ASan the command's own runtime needs descriptors of its own, so a
// limit of four descriptors no longer leaves the command what it needs to start.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own"
#else
#define SKIP_UNDER_SANITIZER() (void)0
#endif

TEST(CliUnprobedScan, OutOfDescriptorsIsAnErrorNotClosedPorts) {
    SKIP_UNDER_SANITIZER();
    // Four descriptors: standard input, output and error, and the one the
    // TCP scan's event loop takes. Not one is left for a socket.
    const auto tcp = test::runCli({"scan", "127.0.0.1", "--tcp"}, {.openFiles = 4u});
    EXPECT_EQ(tcp.status, 1) << tcp.out << tcp.err;
    EXPECT_EQ(tcp.out, "") << "no port may be listed";
    EXPECT_EQ(tcp.err, "corvane-cli: 65536 of the probes could not be made (65536 TCP, 0 UDP): no socket could be "
                       "opened (Too many open files)\n");

    // With closed ports listed the rows are there as the lists count them, and still the error.
    const auto listed = test::runCli({"scan", "127.0.0.1", "--tcp", "--closed"}, {.openFiles = 4u});
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 65536);
    EXPECT_NE(listed.err.find("65536 of the probes could not be made"), std::string::npos) << listed.err;

    // Both scans with a few descriptors to share: some probes may be made,
    // but not all, and that is one line on standard error and a failure.
    const auto both = test::runCli({"scan", "127.0.0.1"}, {.openFiles = 8u});
    EXPECT_EQ(both.status, 1) << both.err;
    EXPECT_TRUE(std::regex_match(both.err, std::regex("corvane-cli: [0-9]+ of the probes could not be made "
                                                      "\\([0-9]+ TCP, [0-9]+ UDP\\): no socket could be opened "
                                                      "\\(Too many open files\\)\n")))
        << both.err;
}

TEST(CliUnprobedScan, AServiceScanOutOfDescriptorsSaysSo) {
    SKIP_UNDER_SANITIZER();
    test::TempDir dir;
    // Standard input, output and error and service.log: not one left for a socket.
    const auto r = test::runCli({"service-scan", "127.0.0.1", "2", "--services", "FTP,Telnet"},
                                {.folder = dir.path(), .openFiles = 4u});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.err, "corvane-cli: 4 of the probes could not be made: no socket could be opened (Too many open files)\n");
    // The grid as the page shows it: each probe not made counts as "-".
    EXPECT_NE(r.out.find("\n127.0.0.1  -       -\n127.0.0.2  -       -\n"), std::string::npos) << r.out;
}

// A port no probe was made for is not a closed port: it has a state of its own.
TEST(CliUnprobedScan, PortsNeverProbedAreUnprobedNotClose) {
    SKIP_UNDER_SANITIZER();
    const auto json =
        test::runCli({"scan", "127.0.0.1", "--tcp", "--closed", "--ports", "20-23", "--json"}, {.openFiles = 4u});
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_EQ(json.out, "[\n{\"proto\":\"tcp\",\"port\":20,\"state\":\"Unprobed\",\"desc\":\"\",\"family\":\"ipv4\"},"
                        "\n{\"proto\":\"tcp\",\"port\":21,\"state\":\"Unprobed\",\"desc\":\"\",\"family\":\"ipv4\"},"
                        "\n{\"proto\":\"tcp\",\"port\":22,\"state\":\"Unprobed\",\"desc\":\"\",\"family\":\"ipv4\"},"
                        "\n{\"proto\":\"tcp\",\"port\":23,\"state\":\"Unprobed\",\"desc\":\"\",\"family\":\"ipv4\"}\n]\n");
    const auto text = test::runCli({"scan", "127.0.0.1", "--udp", "--closed", "--ports", "53,54"}, {.openFiles = 4u});
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_EQ(text.out, "udp 53 Unprobed\nudp 54 Unprobed\n");
}

// A host text the probes cannot use ends the scan before it begins, with
// the page's "Input error!", instead of listing every port closed.
TEST(CliUnprobedScan, AHostTextTheProbesCannotUseIsAnError) {
    for (const char* which : {"--tcp", "--udp"}) {
        const auto r = test::runCli({"scan", "127.0.0.1/x", which, "--closed", "--ports", "2020-2025"});
        EXPECT_EQ(r.status, 1) << which << r.out;
        EXPECT_EQ(r.out, "") << which;
        EXPECT_EQ(r.err, "Input error!\n") << which;
    }
}

} // namespace
} // namespace corvane
