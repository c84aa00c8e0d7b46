// corvane-cli ping: rows in the terminal and lines in ping.log of the
// working directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "monitor_rig.h"
#include "support/shell_output.h"

using namespace corvane::test;

namespace {

std::string run(const std::string& command, int& status) { return shellOutput(command, &status); }

TEST(CliPing, NameIsResolvedAndEachEchoIsARowAndALogLine) {
    TempDir dir;
    int status = -1;
    const std::string out =
        run("cd '" + dir.path().string() + "' && '" CORVANE_CLI_PATH "' ping localhost --count 3 --msec 10 2>&1", status);
    EXPECT_EQ(status, 0) << out;
    const std::regex row("\\+ 127\\.0\\.0\\.1 +17Bytes +\\d+ms +64 +\\S+ +\\S+");
    int rows = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), row), end; it != end; ++it) ++rows;
    EXPECT_EQ(rows, 3) << out;
    const auto log = readLines(dir / "ping.log");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(std::regex_match(log[0], std::regex(" \\S+ \\S+ 127\\.0\\.0\\.1 17 \\d+ms 64"))) << log[0];
}

TEST(CliPing, InvalidAddressStartsNothing) {
    TempDir dir;
    int status = -1;
    const std::string out = run("cd '" + dir.path().string() + "' && '" CORVANE_CLI_PATH "' ping 127.0.0.255 2>&1", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("IP Error!"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir / "ping.log"));
}

} // namespace
