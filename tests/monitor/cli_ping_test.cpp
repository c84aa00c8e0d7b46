// corvane-cli ping: rows in the terminal and lines in ping.log of the
// working directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "monitor_rig.h"
#include "support/cli_runner.h"

using namespace corvane::test;

namespace {

TEST(CliPing, NameIsResolvedAndEachEchoIsARowAndALogLine) {
    TempDir dir;
    const CliResult r = runCli({"ping", "localhost", "--count", "3", "--msec", "10"}, {.folder = dir.path()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string& out = r.out;
    const std::regex row("\\+ 127\\.0\\.0\\.1 +17Bytes +\\d+ms +64 +\\S+ +\\S+");
    int rows = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), row), end; it != end; ++it) ++rows;
    EXPECT_EQ(rows, 3) << out;
    const auto log = readLines(dir / "ping.log");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(std::regex_match(log[0], std::regex(" \\S+ \\S+ 127\\.0\\.0\\.1 17 \\d+ms 64"))) << log[0];
}

// The single-host ping over IPv6, the literal as given and bracketed: the
// rows and the ping.log lines carry the IPv6 text where the address stands.
TEST(CliPing, IPv6HostsAreRowsAndLogLinesWithTheHopLimit) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"::1"}, {"[::1]"}}) {
        TempDir dir;
        std::vector<std::string> command{"ping"};
        command.insert(command.end(), args.begin(), args.end());
        command.insert(command.end(), {"--count", "2", "--msec", "10"});
        const CliResult r = runCli(command, {.folder = dir.path()});
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.out << r.err;
        const std::regex row("\\+ ::1 +17Bytes +\\d+ms +64 +\\S+ +\\S+");
        int rows = 0;
        for (std::sregex_iterator it(r.out.begin(), r.out.end(), row), end; it != end; ++it) ++rows;
        EXPECT_EQ(rows, 2) << args[0] << ": " << r.out;
        const auto log = readLines(dir / "ping.log");
        ASSERT_EQ(log.size(), 2u) << args[0];
        EXPECT_TRUE(std::regex_match(log[0], std::regex(" \\S+ \\S+ ::1 17 \\d+ms 64"))) << log[0];
    }
}

TEST(CliPing, InvalidAddressStartsNothing) {
    TempDir dir;
    const CliResult r = runCli({"ping", "127.0.0.255"}, {.folder = dir.path()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.printed().find("IP Error!"), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "ping.log"));
}

} // namespace
