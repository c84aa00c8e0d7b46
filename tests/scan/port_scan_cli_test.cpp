// corvane-cli scan and port-desc: the lines as the lists show them.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "loopback_namespace.h"
#include "scan_recorder.h"
#include "support/cli_runner.h"

namespace corvane {
namespace {

// What corvane-cli prints on standard output.
std::string cli(const std::vector<std::string>& args) { return test::runCli(args).out; }

std::set<std::string> lines(const std::string& text) {
    std::set<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.insert(line);
    return result;
}

TEST(PortScanCli, PrintsTheRowsAsTheListsShowThem) {
    REQUIRE_PRIVATE_LOOPBACK();
    test::TcpListener ssh(22), commplex(5000);
    test::UdpResponder echo(7, 1);
    EXPECT_EQ(lines(cli({"scan", "127.0.0.1"})),
              (std::set<std::string>{"tcp 22 Open SSH Remote Login Protocol", "tcp 5000 Open ", "udp 7 Open  Echo "}));
    EXPECT_EQ(cli({"scan", "127.0.0.1", "--tcp", "--json"}),
              "[\n{\"proto\":\"tcp\",\"port\":22,\"state\":\"Open\",\"desc\":\"SSH Remote Login Protocol\",\"family\":\"ipv4\"},\n"
              "{\"proto\":\"tcp\",\"port\":5000,\"state\":\"Open\",\"desc\":\"\",\"family\":\"ipv4\"}\n]\n");
    EXPECT_EQ(cli({"port-desc", "udp", "5000"}), "[   ]\n");
    EXPECT_EQ(cli({"port-desc", "tcp", "15"}), "[ Unassigned [was netstat] ]\n");
    EXPECT_EQ(cli({"port-desc", "udp", "15"}), "[]\n");
}

} // namespace
} // namespace corvane
