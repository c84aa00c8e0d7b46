// connect, probe-tcp and port-desc: port arguments within their ranges,
// and what connect has printed kept when a signal ends it.
#include <gtest/gtest.h>

#include <poll.h>

#include <csignal>
#include <thread>

#include "support/cli_runner.h"
#include "loopback.h"
#include "support/temp_dir.h"

using namespace corvane::test;

namespace {

TEST(CliPorts, ArgumentsOutsideTheirRangeAreRefused) {
    TempDir dir;
    Listener open;
    // 65536 + the open port would reach the open port through its low 16 bits.
    const std::string wrapped = std::to_string(65536 + open.port());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errHas;
    };
    const std::vector<Case> cases{
        {{"connect", "127.0.0.1", wrapped}, 2, "'" + wrapped + "' is not a valid port (0 to 65535)"},
        {{"connect", "127.0.0.1", "70000"}, 2, "'70000' is not a valid port (0 to 65535)"},
        {{"connect", "127.0.0.1", "-1"}, 2, "'-1' is not a valid port (0 to 65535)"},
        {{"probe-tcp", "127.0.0.1", wrapped}, 2, "PORT must be from 0 to 65535"},
        {{"probe-tcp", "127.0.0.1", "-1"}, 2, "PORT must be a whole number"},
        // port-desc takes any 32-bit number: a negative one is in its range.
        {{"port-desc", "tcp", "-5"}, 0, ""},
        {{"port-desc", "tcp", "x"}, 2, "PORT must be a whole number"},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args, isolatedIn(dir.path()));
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.back() << ": " << r.err;
        if (c.errHas.empty()) EXPECT_EQ(r.err, "") << c.args.back();
        else EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        if (c.status == 2) EXPECT_EQ(r.out, "") << "nothing connected: " << r.out;
    }
    pollfd pending{open.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&pending, 1, 0), 0) << "no connection reached the open port";
}

// Standard output into a pipe is buffered; a signal while the peer stays
// silent must not lose what connect had printed.
TEST(CliConnect, ASignalKeepsWhatWasPrinted) {
    TempDir dir;
    Listener silent; // accepts in the kernel's backlog, never says a word
    for (int sig : {SIGINT, SIGTERM}) {
        RunningCli cli({"connect", "127.0.0.1", std::to_string(silent.port())}, isolatedIn(dir.path()));
        pollfd pending{silent.fd(), POLLIN, 0};
        ASSERT_EQ(::poll(&pending, 1, 10000), 1) << "the connection arrives";
        const int accepted = ::accept(silent.fd(), nullptr, nullptr);
        // Connected (or about to see it); it then waits for data that never comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cli.signal(sig);
        const CliResult r = cli.finish();
        EXPECT_EQ(r.status, 130) << sig;
        const auto lines = splitLines(r.out);
        ASSERT_GE(lines.size(), 2u) << sig << ": " << r.out;
        EXPECT_EQ(lines[0].rfind("***** ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "Port:" + std::to_string(silent.port()) + " Connecting...");
        if (lines.size() > 2) EXPECT_EQ(lines[2], "Port:" + std::to_string(silent.port()) + "=>Connect OK");
        ::close(accepted);
    }
}

} // namespace
